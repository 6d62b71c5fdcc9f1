/*
 * Remembering prunes and reorders the list, while lookup merely skips controls that cannot take
 * the focus now, keeping them for later.
 */
#include "core/input/focus_memory.h"
#include "core/input/focus_scene.h"

namespace lv::focus {

void FocusMemory::remember(QQuickItem *control)
{
    // Remembering B when the list is A, B, C gives B, A, C.
    m_latest.removeIf([control](const QPointer<QQuickItem> &item) { return !item || item == control; });
    if (control)
        m_latest.prepend(control);
}

QQuickItem *FocusMemory::lastIn(const QQuickItem *scope) const
{
    for (const QPointer<QQuickItem> &item : m_latest)
        if (item && (item == scope || isAncestor(scope, item)) && canTakeFocus(item))
            return item;
    return nullptr;
}

} // namespace lv::focus
