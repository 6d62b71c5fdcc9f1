#pragma once

#include <QList>
#include <QRectF>

class QObject;
class QQuickItem;

// What the focus may land on, and the parts of the scene it moves in. One
// predicate, canTakeFocus, serves the arrows, Tab, the area steps, the
// restore of a page's focus and the repair of a lost one.
namespace lv::focus {

QRectF sceneRect(const QQuickItem *item);
bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item);
bool isTextField(const QQuickItem *item);

// An open popup's own item (a child of the window's popup layer).
bool isPopupItem(const QObject *object);
// The popup item around `item`, if any.
QQuickItem *popupItemOf(QQuickItem *item);

// Inside a stacked screen that is not its stack's current one: fading out
// after it was replaced, or covered by a pushed screen.
bool inOtherScreen(const QQuickItem *item);

// Whether the user can see `item` where it stands: visible and enabled, of
// some size, not transparent (a popup, a root screen, an area or a page
// fading in as a whole counts as shown), not in another screen, not clipped
// away or outside the window (scrolled out of a view on screen counts as
// shown: moving there scrolls it in).
bool inSight(const QQuickItem *item);
// A control the focus may land on: one that takes the focus from keys
// (activeFocusOnTab) and is in sight.
bool canTakeFocus(const QQuickItem *item);

// Every control under `root` that can take the focus, in the tree's order;
// `root`'s own transparency does not count (it may be fading in).
QList<QQuickItem *> controlsIn(QQuickItem *root);
// The first of them, or null.
QQuickItem *firstControlIn(QQuickItem *root);

// The part of the window whose edges stop the arrows from `item`: the
// nearest closed area, region or open popup around it, else the window's
// root item.
QQuickItem *areaOf(QQuickItem *item);
// Whether `area` is a region, whose edges the arrows cross.
bool isRegion(const QQuickItem *area);
// The outermost regions and closed areas under `root`, in the tree's order,
// that hold a control (the shoulder buttons' stops and the arrows' neighbours).
QList<QQuickItem *> regionsIn(QQuickItem *root);

// Scrolls the views around `item` so that it shows.
void scrollIntoView(QQuickItem *item);

} // namespace lv::focus
