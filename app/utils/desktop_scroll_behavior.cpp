/*
 * Switches mouse-drag scrolling on the item it is attached to: each real change of the flag
 * adjusts that item at once, then signals.
 */
#include "utils/desktop_scroll_behavior.h"

namespace lv {

DesktopScrollBehavior::DesktopScrollBehavior(QObject *parent)
    : QObject(parent)
    , m_view(qobject_cast<QQuickItem *>(parent))
{
}

DesktopScrollBehavior *DesktopScrollBehavior::qmlAttachedProperties(QObject *object)
{
    return new DesktopScrollBehavior(object);
}

void DesktopScrollBehavior::apply(QQuickItem *view)
{
    if (!view)
        return;
    if (view->inherits("QQuickScrollView"))
        view->setFiltersChildMouseEvents(false);
    else if (view->inherits("QQuickFlickable"))
        view->setProperty("interactive", true);
}

void DesktopScrollBehavior::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Turning off undoes only the ScrollView change; a Flickable stays interactive. With a parent
    // that is no QQuickItem, m_view is null and just the flag changes.
    if (m_view) {
        if (enabled)
            apply(m_view);
        else if (m_view->inherits("QQuickScrollView"))
            m_view->setFiltersChildMouseEvents(true);
    }
    Q_EMIT enabledChanged();
}

} // namespace lv
