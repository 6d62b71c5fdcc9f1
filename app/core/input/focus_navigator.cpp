#include "core/input/focus_navigator.h"
#include "core/input/gamepad_input.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>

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
    m_focusWatch = connect(window, &QQuickWindow::activeFocusItemChanged, this,
                           [this] { watchDialogAround(focusedItem()); });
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
    case QEvent::KeyPress:
        // On the window only while nothing has the focus; otherwise on the root item.
        if (watched == m_window && m_window->activeFocusItem())
            return false;
        if (watched == m_window || watched == m_window->contentItem())
            return handleKey(static_cast<QKeyEvent *>(event));
        // What the dialog's controls left: arrows and activation as anywhere;
        // Tab and Escape stay the dialog's own (it keeps Tab inside, closes on
        // Escape). Any other key goes on unaccepted, as from any item that
        // does not take it, so that activation can tell a control took it.
        if (isDialogItem(watched)) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
                return false;
            if (!handleKey(key))
                key->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool FocusNavigator::handleKey(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    QQuickItem *focused = m_window->activeFocusItem();
    bool handled = true;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (mods != Qt::NoModifier)
            return false;
        if (!isTextField(focused)) {
            static const std::map<int, Direction> directions = {
                {Qt::Key_Left, Left}, {Qt::Key_Right, Right}, {Qt::Key_Up, Up}, {Qt::Key_Down, Down}};
            move(directions.at(e->key()));
        }
        break;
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
        Q_EMIT dismiss();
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

bool FocusArea::isArea(const QQuickItem *item)
{
    const auto *area = qobject_cast<FocusArea *>(qmlAttachedPropertiesObject<FocusArea>(item, false));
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

QQuickItem *firstFocusable(QQuickItem *item)
{
    if (!item->isVisible() || !item->isEnabled())
        return nullptr;
    if (takesFocus(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = firstFocusable(child))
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

    QQuickItem *best = nullptr;
    QRectF bestRect;
    for (int pass = 0; pass < 2 && !best; ++pass) {
        for (QQuickItem *item : std::as_const(candidates)) {
            if (isAncestor(item, from) || !reachable(item, window))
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
            if (!best || beats(c, bestRect)) {
                best = item;
                bestRect = c;
            }
        }
    }
    return best;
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
    // Past the items of screens that are leaving or covered.
    QQuickItem *next = start;
    for (int guard = 0; guard < 10000; ++guard) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == start || next == m_window->contentItem())
            return nullptr;
        if (!inOtherScreen(next))
            return next;
    }
    return nullptr;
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
