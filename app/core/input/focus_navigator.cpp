#include "core/input/focus_navigator.h"
#include "core/input/gamepad_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>

#include <algorithm>
#include <map>
#include <memory>

namespace lv {

namespace {

constexpr qreal kEdgeTolerance = 1.0;

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool isTextField(const QQuickItem *item)
{
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// Drawn at all: neither the item nor one around it is fully transparent. An
// open popup counts while it fades in from nothing.
bool showsAtAll(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p && p->parentItem(); p = p->parentItem()) {
        const QQuickItem *parent = p->parentItem();
        if (parent->inherits("QQuickOverlay"))
            return true;
        // A root screen fades in as a whole (covered and leaving ones are out anyway).
        if (p->opacity() <= 0 && !parent->inherits("QQuickStackView"))
            return false;
    }
    return true;
}

bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item)
{
    for (const QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// On screen, or scrolled out of a Flickable that is on screen (moving there
// scrolls it in); never hidden by a clipping parent or outside the window.
bool reachable(const QQuickItem *item, const QQuickWindow *window)
{
    QRectF r = sceneRect(item);
    for (const QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
        if (a->inherits("QQuickFlickable"))
            r = sceneRect(a);
        else if (a->clip())
            r = r.intersected(sceneRect(a));
        if (r.isEmpty())
            return false;
    }
    return !r.intersected(QRectF(0, 0, window->width(), window->height())).isEmpty();
}

// What Tab may land on: what the arrows may land on.
bool seenIn(const QQuickItem *item, const QQuickWindow *window)
{
    return item->width() > 0 && item->height() > 0 && showsAtAll(item) && reachable(item, window);
}

// Inside a stacked screen that is not the stack's current one: one fading out
// after it was replaced, or one covered by a pushed screen. It takes no focus.
bool inOtherScreen(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p && p->parentItem(); p = p->parentItem()) {
        const QQuickItem *stack = p->parentItem();
        if (!stack->inherits("QQuickStackView"))
            continue;
        const auto *current = stack->property("currentItem").value<QQuickItem *>();
        if (current && current != p)
            return true;
    }
    return false;
}

// The search's own root counts even while transparent: a popup fades in from
// nothing, and the keys may come before its first frame.
void collect(QQuickItem *item, const QQuickItem *from, QList<QQuickItem *> &out, bool root = false)
{
    if (!item->isVisible() || !item->isEnabled() || (!root && item->opacity() <= 0) || item == from)
        return;
    if (item->parentItem() && item->parentItem()->inherits("QQuickStackView") && inOtherScreen(item))
        return;
    if (item->activeFocusOnTab() && item->width() > 0 && item->height() > 0)
        out << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, from, out);
}

void ensureVisible(QQuickItem *target)
{
    for (QQuickItem *a = target->parentItem(); a; a = a->parentItem()) {
        if (!a->inherits("QQuickFlickable"))
            continue;
        const QRectF r = target->mapRectToItem(a, QRectF(0, 0, target->width(), target->height()));
        const auto scroll = [a](const char *pos, const char *origin, const char *content, qreal size,
                                qreal low, qreal high) {
            qreal value = a->property(pos).toReal();
            if (low < 0)
                value += low;
            else if (high > size)
                value += high - size;
            const qreal min = a->property(origin).toReal();
            const qreal max = qMax(min, min + a->property(content).toReal() - size);
            a->setProperty(pos, qBound(min, value, max));
        };
        scroll("contentX", "originX", "contentWidth", a->width(), r.left(), r.right());
        scroll("contentY", "originY", "contentHeight", a->height(), r.top(), r.bottom());
    }
}

} // namespace

FocusNavigator &FocusNavigator::instance()
{
    static auto *navigator = new FocusNavigator;
    return *navigator;
}

FocusNavigator *FocusNavigator::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

FocusNavigator::FocusNavigator() = default;

FocusNavigator::~FocusNavigator() = default;

void FocusNavigator::attach(QQuickWindow *window)
{
    if (!window || window == m_window)
        return;
    detach();
    m_window = window;
    // Keys reach the root item only when no item under it took them.
    window->installEventFilter(this);
    window->contentItem()->installEventFilter(this);
    m_focusWatch = connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
        watchDialogAround(focusedItem());
        followFocus();
    });
    // A dialog may hold the focus already.
    watchDialogAround(focusedItem());
    followFocus();
    if (!m_gamepad)
        m_gamepad = std::make_unique<GamepadInput>();
    if (window->isExposed()) {
        m_gamepad->start(window);
        return;
    }
    // SDL's start does not hold up the window's first frame.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this, connection, window = QPointer<QQuickWindow>(window)] {
            QObject::disconnect(*connection);
            if (window && window == m_window && m_gamepad)
                m_gamepad->start(window);
        },
        Qt::QueuedConnection);
}

void FocusNavigator::detach()
{
    if (m_gamepad)
        m_gamepad->stop();
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->contentItem()->removeEventFilter(this);
    }
    disconnect(m_focusWatch);
    m_lastOutside = nullptr;
    m_beforeDialog = nullptr;
    for (const QPointer<QQuickItem> &item : std::as_const(m_dialogItems))
        if (item)
            item->removeEventFilter(this);
    m_dialogItems.clear();
    m_window = nullptr;
}

namespace {

// The item of the open popup (dialog) that holds `item`, if any.
QQuickItem *dialogItemOf(QQuickItem *item)
{
    for (QQuickItem *p = item; p && p->parentItem(); p = p->parentItem())
        if (p->parentItem()->inherits("QQuickOverlay"))
            return p;
    return nullptr;
}

bool isDialogItem(const QObject *object)
{
    const auto *item = qobject_cast<const QQuickItem *>(object);
    return item && item->parentItem() && item->parentItem()->inherits("QQuickOverlay");
}

} // namespace

void FocusNavigator::followFocus()
{
    QQuickItem *item = focusedItem();
    if (item && dialogItemOf(item)) {
        // Entering a dialog: remember the control it was opened from.
        if (!m_beforeDialog && m_lastOutside)
            m_beforeDialog = m_lastOutside;
        return;
    }
    if (item && item->activeFocusOnTab()) {
        m_lastOutside = item;
        m_beforeDialog = nullptr;
        return;
    }
    // A closing popup leaves the focus on the window's root (Qt gives it to
    // the content item): it goes back to where the dialog was opened from,
    // once the popup is gone, if nothing else took it meanwhile.
    const bool onRoot = !item || item->parentItem() == m_window->contentItem();
    if (!onRoot || !m_beforeDialog)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, restore = m_beforeDialog] {
            m_beforeDialog = nullptr;
            QQuickItem *now = focusedItem();
            const bool stillOnRoot = !now || now->parentItem() == m_window->contentItem();
            if (restore && stillOnRoot && !hasOpenPopup() && inSight(restore))
                restore->forceActiveFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void FocusNavigator::watchDialogAround(QQuickItem *item)
{
    QQuickItem *dialog = dialogItemOf(item);
    if (!dialog || m_dialogItems.contains(dialog))
        return;
    m_dialogItems.removeAll(nullptr);
    m_dialogItems << dialog;
    dialog->installEventFilter(this);
}

bool FocusNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (watched == m_window && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
            if (event->type() == QEvent::MouseButtonPress)
                Q_EMIT back();
            return true;
        }
        return false;
    case QEvent::KeyRelease:
        return watched == m_window && swallowsRepeat(static_cast<QKeyEvent *>(event));
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // Before any item sees it: what no item may take from the navigator.
        if (watched == m_window && m_window->activeFocusItem() && preempt(key))
            return true;
        // On the window only while nothing has the focus; otherwise on the root item.
        if (watched == m_window && m_window->activeFocusItem())
            return false;
        if (watched == m_window || watched == m_window->contentItem())
            return handleKey(key);
        // What the dialog's controls left: arrows and activation as anywhere;
        // Tab and Escape stay the dialog's own (it keeps Tab inside, closes on
        // Escape), but Escape first leaves a field. Any other key goes on
        // unaccepted, as from any item that does not take it, so that
        // activation can tell a control took it.
        if (isDialogItem(watched)) {
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && leaveField())
                return true;
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
                return false;
            if (!handleKey(key))
                key->ignore();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool FocusNavigator::swallowsRepeat(const QKeyEvent *e) const
{
    // One activation per press: a held Enter, Select or Space (outside a
    // field, where it types) would otherwise click again with every repeat.
    if (!e->isAutoRepeat())
        return false;
    return isActivationKey(e->key()) || (e->key() == Qt::Key_Space && !isTextField(focusedItem()));
}

bool FocusNavigator::preempt(QKeyEvent *e)
{
    if (swallowsRepeat(e))
        return true;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    // The game pad's shoulder buttons: from area to area.
    if (tab && (mods & Qt::ControlModifier) && !(mods & ~(Qt::ControlModifier | Qt::ShiftModifier))) {
        stepArea(e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    // Tab steps through our chain, which passes over what cannot be seen (a
    // control would step through Qt's own); a multi-line field would type it.
    if (tab && !(mods & ~Qt::ShiftModifier)) {
        stepFocus(e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return true;
    }
    return false;
}

bool FocusNavigator::leaveField()
{
    QQuickItem *field = focusedItem();
    if (!isTextField(field))
        return false;
    for (Direction direction : {Down, Up, Right, Left}) {
        if (QQuickItem *target = nearest(field, direction)) {
            target->forceActiveFocus(Qt::TabFocusReason);
            ensureVisible(target);
            return true;
        }
    }
    return false;
}

bool FocusNavigator::handleKey(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    bool handled = true;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (mods != Qt::NoModifier)
            return false;
        // A field gets its arrows first and leaves to us only those its caret
        // cannot follow: Up and Down in one line, Left and Right at its ends.
        static const std::map<int, Direction> directions = {
            {Qt::Key_Left, Left}, {Qt::Key_Right, Right}, {Qt::Key_Up, Up}, {Qt::Key_Down, Down}};
        move(directions.at(e->key()));
        break;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        if (mods != Qt::NoModifier)
            return false;
        if (!e->isAutoRepeat())
            activateFocused();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (mods & ~Qt::ShiftModifier)
            return false;
        stepFocus(e->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        break;
    case Qt::Key_Escape:
        if (mods != Qt::NoModifier)
            return false;
        // A field is left first; then Escape closes the top dialog, and with
        // none open it is the game pad's B: back.
        if (!leaveField()) {
            if (hasOpenPopup())
                Q_EMIT dismiss();
            else
                Q_EMIT back();
        }
        break;
    case Qt::Key_Back:
        Q_EMIT back();
        break;
    default:
        handled = false;
    }
    if (handled)
        e->accept();
    return handled;
}

QQuickItem *FocusNavigator::focusedItem() const
{
    QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr;
    if (!item || item == m_window->contentItem())
        return nullptr;
    return item;
}

FocusArea *FocusArea::of(const QQuickItem *item)
{
    // Qt's template caches the lookup on first use, also when that comes
    // before the module registered the type; this asks again until it has it.
    static QQmlAttachedPropertiesFunc func = nullptr;
    if (!func)
        func = qmlAttachedPropertiesFunction(nullptr, &FocusArea::staticMetaObject);
    if (!func)
        return nullptr;
    return qobject_cast<FocusArea *>(qmlAttachedPropertiesObject(const_cast<QQuickItem *>(item), func, false));
}

bool FocusArea::isArea(const QQuickItem *item)
{
    const FocusArea *area = of(item);
    return area && area->isEnabled();
}

QQuickItem *FocusNavigator::searchRoot(QQuickItem *from) const
{
    // The nearest focus area; inside an open popup the focus stays in it.
    for (QQuickItem *p = from; p && p->parentItem(); p = p->parentItem()) {
        if (FocusArea::isArea(p) || p->parentItem()->inherits("QQuickOverlay"))
            return p;
    }
    return m_window ? m_window->contentItem() : from->window()->contentItem();
}

namespace {

bool takesFocus(const QQuickItem *item)
{
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled() && item->width() > 0
        && item->height() > 0;
}

// The item an area names for its first focus (a control, or a part of the area
// to look in), looking at the area and the views it holds, nearest first.
QQuickItem *namedInitialFocus(QQuickItem *area)
{
    QList<QQuickItem *> level{area};
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QList<QQuickItem *> next;
        for (QQuickItem *item : std::as_const(level)) {
            auto *named = item->property("initialFocus").value<QQuickItem *>();
            if (named && named != area && named->isVisible())
                return named;
            next += item->childItems();
        }
        level = next;
    }
    return nullptr;
}

// The area itself may still be fading in; what it holds must show.
QQuickItem *firstFocusable(QQuickItem *item, bool root = true)
{
    if (!item->isVisible() || !item->isEnabled() || (!root && item->opacity() <= 0))
        return nullptr;
    if (takesFocus(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = firstFocusable(child, false))
            return found;
    return nullptr;
}

} // namespace

bool FocusNavigator::focusFirstIn(QQuickItem *area)
{
    if (!area || !area->isVisible())
        return false;
    if (QQuickItem *named = namedInitialFocus(area))
        return focusFirstIn(named);
    QQuickItem *target = firstFocusable(area);
    if (!target)
        target = area;
    target->forceActiveFocus(Qt::OtherFocusReason);
    // A first control below the fold of a small window is scrolled to, as an
    // arrow key would.
    if (target->hasActiveFocus())
        ensureVisible(target);
    return target->hasActiveFocus();
}

bool FocusNavigator::passHeldFocus(QQuickItem *page, QQuickItem *area)
{
    if (!page || !page->window() || !area || !area->isVisible())
        return false;
    QQuickItem *held = page->window()->activeFocusItem();
    for (QQuickItem *up = page; up && held; up = up->parentItem())
        if (up == held)
            return focusFirstIn(area);
    return false;
}

QQuickItem *FocusNavigator::nearest(QQuickItem *from, Direction direction) const
{
    if (!from || !from->window())
        return nullptr;
    const QQuickWindow *window = from->window();
    QList<QQuickItem *> candidates;
    collect(searchRoot(from), from, candidates, true);

    const QRectF f = sceneRect(from);
    const bool horizontal = direction == Left || direction == Right;
    // Distance from our edge to the candidate's near and far edges that way.
    const auto along = [&](const QRectF &c, bool farEdge) {
        switch (direction) {
        case Left: return f.left() - (farEdge ? c.left() : c.right());
        case Right: return (farEdge ? c.right() : c.left()) - f.right();
        case Up: return f.top() - (farEdge ? c.top() : c.bottom());
        case Down: return (farEdge ? c.bottom() : c.top()) - f.bottom();
        }
        return qreal(0);
    };
    // Sharing our row (or column).
    const auto inBeam = [&](const QRectF &c) {
        return horizontal ? c.bottom() > f.top() && c.top() < f.bottom() : c.right() > f.left() && c.left() < f.right();
    };
    const auto weighted = [&](const QRectF &c) {
        const qreal major = qMax<qreal>(0, along(c, false));
        const qreal minor = horizontal ? c.center().y() - f.center().y() : c.center().x() - f.center().x();
        return 13 * major * major + minor * minor;
    };
    // Whether c is a better target than b: an item in our row wins a
    // sideways move; up or down it wins unless the other lies wholly nearer.
    const auto beats = [&](const QRectF &c, const QRectF &b) {
        const bool cBeam = inBeam(c), bBeam = inBeam(b);
        if (cBeam && !bBeam && (horizontal || along(c, false) < along(b, true)))
            return true;
        if (bBeam && !cBeam && (horizontal || along(b, false) < along(c, true)))
            return false;
        return weighted(c) < weighted(b);
    };

    // The best candidate that way, among those inside `within` when given.
    const auto best = [&](const QQuickItem *within) -> QQuickItem * {
        QQuickItem *found = nullptr;
        QRectF foundRect;
        for (int pass = 0; pass < 2 && !found; ++pass) {
            for (QQuickItem *item : std::as_const(candidates)) {
                if (isAncestor(item, from) || !reachable(item, window) || (within && !isAncestor(within, item)))
                    continue;
                const QRectF c = sceneRect(item);
                // First pass: wholly on that side; second: overlapping us in our
                // row (or column) with its centre beyond ours.
                bool inDirection = false;
                if (pass == 0) {
                    inDirection = along(c, false) >= -kEdgeTolerance;
                } else {
                    const qreal centre = horizontal ? c.center().x() - f.center().x() : c.center().y() - f.center().y();
                    const bool forward = direction == Right || direction == Down;
                    inDirection = inBeam(c) && (forward ? centre > 0 : centre < 0);
                }
                if (!inDirection)
                    continue;
                if (!found || beats(c, foundRect)) {
                    found = item;
                    foundRect = c;
                }
            }
        }
        return found;
    };

    // Within a scrolling view the arrows go on to its own items, also those
    // scrolled out beyond its edge, before they leave it: otherwise an item
    // below the fold loses to any nearer one beside the view.
    const QQuickItem *view = nullptr;
    for (const QQuickItem *a = from->parentItem(); a && !view; a = a->parentItem())
        if (a->inherits("QQuickFlickable"))
            view = a;
    if (view)
        if (QQuickItem *found = best(view))
            return found;
    return best(nullptr);
}

bool FocusNavigator::inSight(const QQuickItem *item)
{
    return item && item->window() && item->isVisible() && item->isEnabled() && !inOtherScreen(item)
        && seenIn(item, item->window());
}

void FocusNavigator::scrollIntoView(QQuickItem *item)
{
    if (item)
        ensureVisible(item);
}

bool FocusNavigator::move(Direction direction)
{
    if (!m_window)
        return false;
    QQuickItem *from = focusedItem();
    QQuickItem *target = nullptr;
    if (!from || !from->activeFocusOnTab()) {
        // Nothing focusable has the focus yet: enter the focus chain.
        QQuickItem *start = from ? from : m_window->contentItem();
        target = nextInChain(start, true);
    } else {
        target = nearest(from, direction);
    }
    if (!target)
        return false;
    // The tab reason makes controls draw their keyboard-focus frame.
    target->forceActiveFocus(Qt::TabFocusReason);
    ensureVisible(target);
    return true;
}

QQuickItem *FocusNavigator::nextInChain(QQuickItem *start, bool forward) const
{
    // Past the items of screens that are leaving or covered, and past what
    // the user cannot see: transparent, clipped away or outside the window.
    QQuickItem *next = start;
    for (int guard = 0; guard < 10000; ++guard) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == start || next == m_window->contentItem())
            return nullptr;
        if (!inOtherScreen(next) && seenIn(next, m_window))
            return next;
    }
    return nullptr;
}

bool FocusNavigator::hasOpenPopup() const
{
    if (!m_window)
        return false;
    // The popups' overlay is a child of the window's root item; other items
    // may live there too (the toasts).
    const QList<QQuickItem *> top = m_window->contentItem()->childItems();
    return std::any_of(top.cbegin(), top.cend(), [](const QQuickItem *overlay) {
        if (!overlay->inherits("QQuickOverlay"))
            return false;
        const QList<QQuickItem *> popups = overlay->childItems();
        return std::any_of(popups.cbegin(), popups.cend(),
                           [](const QQuickItem *p) { return p->isVisible() && p->inherits("QQuickPopupItem"); });
    });
}

namespace {

// A part of the window that the shoulder buttons step to: a focus area, or a
// region marked as a stop for them (the sidebar, the header).
bool isStepRegion(const QQuickItem *item)
{
    const FocusArea *area = FocusArea::of(item);
    return area && (area->isEnabled() || area->isStep());
}

// The step regions in the window's order, outermost only.
void collectRegions(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
        return;
    if (item->parentItem() && item->parentItem()->inherits("QQuickStackView") && inOtherScreen(item))
        return;
    if (isStepRegion(item)) {
        out << item;
        return;
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectRegions(child, out);
}

} // namespace

bool FocusNavigator::stepArea(bool forward)
{
    if (!m_window)
        return false;
    QQuickItem *from = focusedItem();
    // Inside an open dialog the dialog is the only area.
    if (from && dialogItemOf(from))
        return false;
    QList<QQuickItem *> regions;
    collectRegions(m_window->contentItem(), regions);
    regions.removeIf([](QQuickItem *r) { return !firstFocusable(r); });
    if (regions.isEmpty())
        return false;
    qsizetype current = -1;
    for (qsizetype i = 0; i < regions.size() && from; ++i)
        if (regions[i] == from || isAncestor(regions[i], from))
            current = i;
    const qsizetype n = regions.size();
    const qsizetype next = current < 0 ? (forward ? 0 : n - 1) : (current + (forward ? 1 : n - 1)) % n;
    if (next == current)
        return false;
    return focusFirstIn(regions[next]);
}

bool FocusNavigator::stepFocus(bool forward)
{
    QQuickItem *from = focusedItem();
    QQuickItem *start = from ? from : m_window->contentItem();
    QQuickItem *next = nextInChain(start, forward);
    if (!next)
        return false;
    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    ensureVisible(next);
    return true;
}

bool FocusNavigator::activateFocused()
{
    QQuickItem *item = focusedItem();
    if (!item || isTextField(item))
        return false;
    const QPointer<QQuickItem> guard(item);
    // Controls click on Space; a press nobody took means the item is no control.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    press.ignore();
    QCoreApplication::sendEvent(m_window, &press);
    bool done = press.isAccepted();
    if (guard && m_window) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(m_window, &release);
    }
    if (!done && guard) {
        const int index = item->metaObject()->indexOfSignal("clicked()");
        if (index >= 0)
            done = item->metaObject()->method(index).invoke(item, Qt::DirectConnection);
    }
    if (done && guard)
        Q_EMIT activated(item);
    return done;
}

} // namespace lv
