#include "core/input/focus_area.h"

namespace lv {

FocusArea *FocusArea::of(const QQuickItem *item)
{
    // Qt's template caches the lookup on first use, also when that comes
    // before the module registered the type; this asks again until it has it.
    static QQmlAttachedPropertiesFunc func = nullptr;
    if (!func)
        func = qmlAttachedPropertiesFunction(nullptr, &FocusArea::staticMetaObject);
    if (!func || !item)
        return nullptr;
    return qobject_cast<FocusArea *>(qmlAttachedPropertiesObject(const_cast<QQuickItem *>(item), func, false));
}

void FocusArea::set(bool &field, bool value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void FocusArea::setEntry(QQuickItem *entry)
{
    if (m_entry == entry)
        return;
    m_entry = entry;
    Q_EMIT changed();
}

} // namespace lv
