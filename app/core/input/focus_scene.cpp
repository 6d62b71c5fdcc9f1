/*
 * Answers, from the live item tree, which items the focus may land on and how the scene divides
 * into parts. The same visibility tests are applied two ways: the collecting walks go down from a
 * root and prune a hidden subtree at its top, while inSight starts at one item and climbs through
 * its ancestors. Nothing is cached, so an answer holds only for the moment of the call. Clipping
 * is compared in scene coordinates, and Qt Quick's own types are recognised by class name. Only
 * scrollIntoView changes the scene.
 */
#include "core/input/focus_scene.h"
#include "core/input/focus_area.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace lv::focus {

QRectF sceneRect(const QQuickItem *item)
{
    // For a rotated item this is the bounding box of its mapped corners.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    // Starts at the parent, so an item is not its own ancestor.
    for (const QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

bool isTextField(const QQuickItem *item)
{
    // inherits() matches derived classes too, so the TextField and TextArea of Qt Quick Controls
    // count.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool isPopupItem(const QObject *object)
{
    const auto *item = qobject_cast<const QQuickItem *>(object);
    return item && item->parentItem() && item->parentItem()->inherits("QQuickOverlay")
        && item->inherits("QQuickPopupItem");
}

QQuickItem *popupItemOf(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (isPopupItem(p))
            return p;
    return nullptr;
}

namespace {

bool isStacked(const QQuickItem *item)
{
    return item->parentItem() && item->parentItem()->inherits("QQuickStackView");
}

bool isOtherScreen(const QQuickItem *item)
{
    if (!isStacked(item))
        return false;
    const auto *current = item->parentItem()->property("currentItem").value<QQuickItem *>();
    // A stack without a current item hides none of its screens.
    return current && current != item;
}

// What fades in as a whole and takes the focus from the start of its fade.
bool fadesAsAWhole(const QQuickItem *item)
{
    if (isStacked(item) || isPopupItem(item))
        return true;
    const FocusArea *area = FocusArea::of(item);
    return area && (area->isEnabled() || area->isRegion() || area->isLayer());
}

bool hiddenByOpacity(const QQuickItem *item)
{
    // opacity() is the item's own value, unlike isVisible() and isEnabled(), which already reflect
    // the ancestors. Callers therefore have to test it level by level.
    return item->opacity() <= 0 && !fadesAsAWhole(item);
}

// Not clipped away; scrolled out of a view counts as shown where the view is.
bool inView(const QQuickItem *item, const QQuickWindow *window)
{
    QRectF r = sceneRect(item);
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        // The view's rectangle replaces the item's, so the position inside the view stops
        // mattering: a row at y 900 in a view spanning 0 to 300 is tested as 0 to 300. An item
        // clipped to nothing before the view is reached has already failed.
        if (a->inherits("QQuickFlickable"))
            r = sceneRect(a);
        else if (a->clip())
            r = r.intersected(sceneRect(a));
        if (r.isEmpty())
            return false;
    }
    return !r.intersected(QRectF(0, 0, window->width(), window->height())).isEmpty();
}

bool isControl(const QQuickItem *item)
{
    return item->activeFocusOnTab() && item->width() > 0 && item->height() > 0;
}

// The walk prunes what hides its whole subtree; `root` may be fading in.
void collect(QQuickItem *item, QList<QQuickItem *> &out, bool firstOnly, bool root)
{
    // Only the opacity test is waived for the root; a root that is invisible, disabled or in
    // another screen yields nothing.
    if (!item->isVisible() || !item->isEnabled() || (!root && hiddenByOpacity(item)) || isOtherScreen(item))
        return;
    const QQuickWindow *window = item->window();
    // An item that fails here is still descended into, since children may lie outside its bounds.
    if (isControl(item) && window && inView(item, window)) {
        out << item;
        if (firstOnly)
            return;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        collect(child, out, firstOnly, false);
        // `out` starts empty in this mode, so an entry means a deeper call has found the control.
        if (firstOnly && !out.isEmpty())
            return;
    }
}

} // namespace

bool inOtherScreen(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (isOtherScreen(p))
            return true;
    return false;
}

bool inSight(const QQuickItem *item)
{
    if (!item || !item->window() || !item->isVisible() || !item->isEnabled() || item->width() <= 0
        || item->height() <= 0)
        return false;
    // This climbs to the top of the scene, while collect tests opacity only below its root. A
    // control listed by controlsIn can thus still fail here when the root or something above it is
    // transparent.
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (hiddenByOpacity(p) || isOtherScreen(p))
            return false;
    return inView(item, item->window());
}

bool canTakeFocus(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && inSight(item);
}

QList<QQuickItem *> controlsIn(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root)
        collect(root, out, false, true);
    return out;
}

QQuickItem *firstControlIn(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root)
        collect(root, out, true, true);
    return out.isEmpty() ? nullptr : out.first();
}

QQuickItem *areaOf(QQuickItem *item)
{
    // Starts at the item itself, so an item that is an area is its own answer. The parentless top
    // item is left to the fallback below.
    for (QQuickItem *p = item; p && p->parentItem(); p = p->parentItem()) {
        if (isPopupItem(p))
            return p;
        const FocusArea *area = FocusArea::of(p);
        if (area && (area->isEnabled() || area->isRegion()))
            return p;
    }
    if (item && item->window())
        return item->window()->contentItem();
    return item;
}

bool isRegion(const QQuickItem *area)
{
    const FocusArea *attached = FocusArea::of(area);
    // With both flags set the area counts as closed, so the arrows stop at its edges.
    return attached && attached->isRegion() && !attached->isEnabled();
}

namespace {

void collectRegions(QQuickItem *item, QList<QQuickItem *> &out, bool root)
{
    if (!item->isVisible() || !item->isEnabled() || (!root && hiddenByOpacity(item)) || isOtherScreen(item))
        return;
    // The root's own area is ignored; otherwise a search started on an area would return that area
    // instead of looking inside it.
    const FocusArea *area = root ? nullptr : FocusArea::of(item);
    if (area && (area->isEnabled() || area->isRegion())) {
        if (firstControlIn(item))
            out << item;
        // Stops even when the area holds no control, so areas nested in it are not listed.
        return;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectRegions(child, out, false);
}

} // namespace

QList<QQuickItem *> regionsIn(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root)
        collectRegions(root, out, true);
    return out;
}

void scrollIntoView(QQuickItem *target)
{
    if (!target)
        return;
    // Goes from the innermost view outwards and maps the target again for each one, so that a
    // scroll of an inner view counts for the outer.
    for (QQuickItem *a = target->parentItem(); a; a = a->parentItem()) {
        if (!a->inherits("QQuickFlickable"))
            continue;
        const QRectF r = target->mapRectToItem(a, QRectF(0, 0, target->width(), target->height()));
        const auto scroll = [a](const char *pos, const char *origin, const char *content, qreal size, qreal low,
                                qreal high) {
            // `low` and `high` are the target's edges seen from the view. With a view 300 high at
            // contentY 100, a target at 280 to 340 sticks out by 40, so the position becomes 140;
            // if the content is only 420 high, it is held at 120.
            qreal value = a->property(pos).toReal();
            if (low < 0)
                value += low;
            else if (high > size)
                value += high - size;
            const qreal min = a->property(origin).toReal();
            // Content smaller than the view would put the upper bound below the lower one, which
            // qBound does not accept.
            const qreal max = qMax(min, min + a->property(content).toReal() - size);
            a->setProperty(pos, qBound(min, value, max));
        };
        scroll("contentX", "originX", "contentWidth", a->width(), r.left(), r.right());
        scroll("contentY", "originY", "contentHeight", a->height(), r.top(), r.bottom());
    }
}

} // namespace lv::focus
