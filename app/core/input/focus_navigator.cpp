#include "core/input/focus_navigator.h"
#include "core/input/focus_scene.h"
#include "core/input/gamepad_input.h"
#include "core/input/spatial_search.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>

#include <algorithm>
#include <memory>

namespace lv {

namespace {

// How long a lost focus waits for a control to come where it stood (the
// content that replaces an error view after a retry), and an area that took
// the focus itself for its first control (a page whose content is laid out
// after it came on top).
constexpr int kPendingStepMs = 50;
constexpr int kPendingTries = 100;
// Qt's QQuickPopup::CloseOnEscape.
constexpr int kCloseOnEscape = 0x10;

bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

// Shown and not on its way out: a popup still fading in counts, one fading
// out after it was closed does not.
bool isUp(const QQuickItem *popupItem)
{
    const QObject *popup = popupItem->parent();
    if (!popup || !popupItem->isVisible())
        return false;
    const auto *exit = popup->property("exit").value<QObject *>();
    return !(exit && exit->property("running").toBool()) || popup->property("opened").toBool();
}

bool isBackKey(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Back || e->key() == Qt::Key_Escape;
}

focus::Direction toSearch(FocusNavigator::Direction d)
{
    switch (d) {
    case FocusNavigator::Left: return focus::Direction::Left;
    case FocusNavigator::Right: return focus::Direction::Right;
    case FocusNavigator::Up: return focus::Direction::Up;
    case FocusNavigator::Down: return focus::Direction::Down;
    }
    return focus::Direction::Down;
}

QList<QRectF> rectsOf(const QList<QQuickItem *> &items)
{
    QList<QRectF> rects;
    rects.reserve(items.size());
    for (const QQuickItem *item : items)
        rects << focus::sceneRect(item);
    return rects;
}

QQuickItem *nearestTo(const QRectF &from, const QList<QQuickItem *> &candidates, FocusNavigator::Direction d)
{
    const qsizetype index = focus::nearestIndex(from, rectsOf(candidates), toSearch(d));
    return index < 0 ? nullptr : candidates[index];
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

// The control an area's first focus goes to: the one it names, or its first.
QQuickItem *initialControlIn(QQuickItem *area)
{
    QQuickItem *named = namedInitialFocus(area);
    if (!named)
        return focus::firstControlIn(area);
    return focus::canTakeFocus(named) ? named : initialControlIn(named);
}

// Shown enough to hold the focus: what it holds may still be fading in.
bool areaShows(const QQuickItem *area)
{
    return area && area->window() && area->isVisible() && area->isEnabled() && !focus::inOtherScreen(area);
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

FocusNavigator::FocusNavigator()
{
    m_pendingTimer.setSingleShot(true);
    m_pendingTimer.setInterval(kPendingStepMs);
    connect(&m_pendingTimer, &QTimer::timeout, this, [this] {
        if (settlePending() || ++m_pendingTries >= kPendingTries)
            return;
        m_pendingTimer.start();
    });
}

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
    m_windowWatch << connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusNavigator::focusChanged);
    // A focused control can fade or slide out of sight without losing Qt's
    // focus; that shows only when the scene moves.
    m_windowWatch << connect(window, &QQuickWindow::afterAnimating, this, [this] {
        if (m_current && !m_pendingTimer.isActive() && focusedItem() == m_current && !canTakeFocus(m_current))
            startPending();
    });
    // A dialog may hold the focus already.
    focusChanged();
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
    for (const QMetaObject::Connection &c : std::as_const(m_windowWatch))
        disconnect(c);
    m_windowWatch.clear();
    for (const QPointer<QQuickItem> &item : std::as_const(m_dialogItems))
        if (item)
            item->removeEventFilter(this);
    m_dialogItems.clear();
    m_memory.clear();
    m_current = nullptr;
    m_currentAncestors.clear();
    m_currentArea = nullptr;
    m_currentScreen = nullptr;
    m_holder = nullptr;
    m_pendingTimer.stop();
    m_window = nullptr;
}

void FocusNavigator::focusChanged()
{
    QQuickItem *item = focusedItem();
    watchDialogAround(item);
    if (item && item->activeFocusOnTab()) {
        m_memory.remember(item);
        m_current = item;
        m_currentRect = focus::sceneRect(item);
        m_currentArea = focus::areaOf(item);
        m_currentScreen = nullptr;
        m_currentAncestors.clear();
        for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
            m_currentAncestors << p;
            if (!m_currentScreen && p->parentItem() && p->parentItem()->inherits("QQuickStackView"))
                m_currentScreen = p;
        }
        m_holder = nullptr;
        m_pendingTimer.stop();
        return;
    }
    if (item != m_holder)
        m_holder = nullptr;
    if (m_holder || focusOnFallenSpot())
        startPending();
}

bool FocusNavigator::focusOnFallenSpot() const
{
    if (!m_window || m_currentAncestors.isEmpty())
        return false;
    QQuickItem *now = focusedItem();
    if (now && now->activeFocusOnTab())
        return false;
    // Qt leaves a lost focus on the window's root, on the screen at its top
    // (after a closed popup) or on a scope around the control.
    return !now || now->parentItem() == m_window->contentItem()
        || std::any_of(m_currentAncestors.cbegin(), m_currentAncestors.cend(),
                       [now](const QPointer<QQuickItem> &p) { return p == now; });
}

bool FocusNavigator::focusFell() const
{
    QQuickItem *now = focusedItem();
    if (now && now == m_current)
        return !canTakeFocus(now);
    // Not when someone put it there while the control is still in sight.
    return focusOnFallenSpot() && !(m_current && canTakeFocus(m_current));
}

void FocusNavigator::startPending()
{
    // After the updates queued with the change (a page taking the focus, a
    // view laying out what replaced the control).
    m_pendingTries = 0;
    m_pendingTimer.start();
}

bool FocusNavigator::settlePending()
{
    if (m_holder)
        return focusedItem() != m_holder || releaseHolder(Qt::OtherFocusReason);
    // A closing popup's controls go out of sight a little after the focus
    // left them: the repair waits while the focus stays where it fell.
    if (!(focusOnFallenSpot() || focusedItem() == m_current))
        return true;
    // Qt gives the focus back to a control enabled again (a button that waits
    // for the service's answer).
    if (m_current && m_current->isVisible() && !m_current->isEnabled())
        return false;
    // A popup closed before its first control took the focus (a quick Back on
    // a busy machine) leaves it on the window's root, the control it was
    // opened from still in sight: back to that control. An inactive window
    // gets its focus back from Qt.
    if (m_window && !focusedItem() && m_window->isActive() && canTakeFocus(m_current)) {
        focusControl(m_current, Qt::OtherFocusReason);
        return true;
    }
    return focusFell() && repair();
}

bool FocusNavigator::releaseHolder(Qt::FocusReason reason)
{
    QQuickItem *first = initialControlIn(m_holder);
    if (!first)
        return false;
    m_holder = nullptr;
    focusControl(first, reason);
    return true;
}

bool FocusNavigator::repair()
{
    // A screen that went owns what the focus does next.
    if (m_currentScreen ? focus::inOtherScreen(m_currentScreen) : m_currentAncestors.last().isNull())
        return false;
    QQuickItem *area = m_currentArea;
    if (area == m_window->contentItem() && m_currentScreen)
        area = m_currentScreen;
    if (areaShows(area)) {
        QList<QQuickItem *> controls = focus::controlsIn(area);
        controls.removeAll(m_current.data());
        if (controls.isEmpty())
            return false;
        const QPointF centre = m_currentRect.center();
        const auto distance = [&centre](const QQuickItem *item) {
            const QPointF d = focus::sceneRect(item).center() - centre;
            return d.x() * d.x() + d.y() * d.y();
        };
        focusControl(*std::min_element(controls.cbegin(), controls.cend(), [&](const QQuickItem *a, const QQuickItem *b) {
            return distance(a) < distance(b);
        }));
        return true;
    }
    // Its area went with it (a closed popup): back to the latest control
    // that can take the focus, the one the popup was opened from.
    QQuickItem *last = m_memory.lastIn(m_window->contentItem());
    if (!last)
        return false;
    focusControl(last, Qt::OtherFocusReason);
    return true;
}

void FocusNavigator::watchDialogAround(QQuickItem *item)
{
    QQuickItem *dialog = focus::popupItemOf(item);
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
        // The mouse's back button is the Back key, for every page and popup.
        // It acts on the release, as browsers do; the press of a quick click
        // does not always reach the window.
        if (watched == m_window && static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) {
            if (event->type() == QEvent::MouseButtonRelease) {
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent key(type, Qt::Key_Back, Qt::NoModifier);
                    QCoreApplication::sendEvent(m_window, &key);
                }
            }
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
        // Tab stays the dialog's own (it keeps Tab inside). Any other key goes
        // on unaccepted, as from any item that does not take it, so that
        // activation can tell a control took it.
        if (focus::isPopupItem(watched)) {
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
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
    // field, where it types) would otherwise click again with every repeat;
    // one Back closes one thing.
    if (!e->isAutoRepeat())
        return false;
    return isActivationKey(e->key()) || e->key() == Qt::Key_Back
        || (e->key() == Qt::Key_Space && !focus::isTextField(focusedItem()));
}

bool FocusNavigator::preempt(QKeyEvent *e)
{
    if (swallowsRepeat(e))
        return true;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    // With a popup open, Back and Escape close the top one and never reach
    // the page under it; Escape (the pad's B) leaves a field first.
    if (isBackKey(e) && mods == Qt::NoModifier && topPopup()) {
        if (e->key() == Qt::Key_Escape && leaveField())
            return true;
        return closeTopPopup();
    }
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    // The game pad's shoulder buttons: from region to region.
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
    if (!focus::isTextField(field))
        return false;
    for (Direction direction : {Down, Up, Right, Left}) {
        if (QQuickItem *target = nearest(field, direction)) {
            focusControl(target);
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
    case Qt::Key_Down:
        if (mods != Qt::NoModifier)
            return false;
        // A field gets its arrows first and leaves to us only those its caret
        // cannot follow: Up and Down in one line, Left and Right at its ends.
        move(e->key() == Qt::Key_Left    ? Left
             : e->key() == Qt::Key_Right ? Right
             : e->key() == Qt::Key_Up    ? Up
                                         : Down);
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
    case Qt::Key_Back:
        if (mods != Qt::NoModifier)
            return false;
        // A field is left first (Escape); then the top popup closes; with
        // none open it is back.
        if (e->key() == Qt::Key_Escape && leaveField())
            break;
        if (!closeTopPopup())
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

QObject *FocusNavigator::topPopup() const
{
    if (!m_window)
        return nullptr;
    // The popups' layer is a child of the window's root item; other items may
    // live there too (the toasts). The top popup is the last of the highest.
    // A tooltip is no place the user went to: Back passes it.
    QQuickItem *top = nullptr;
    for (QQuickItem *layer : m_window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *item : layer->childItems()) {
            if (focus::isPopupItem(item) && !item->parent()->inherits("QQuickToolTip") && isUp(item)
                && (!top || item->z() >= top->z()))
                top = item;
        }
    }
    return top ? top->parent() : nullptr;
}

bool FocusNavigator::closeTopPopup()
{
    QObject *popup = topPopup();
    if (!popup)
        return false;
    if (popup->property("closePolicy").toInt() & kCloseOnEscape) {
        // A dialog is rejected, as Qt's own Escape does.
        const bool dialog = popup->metaObject()->indexOfMethod("reject()") >= 0;
        QMetaObject::invokeMethod(popup, dialog ? "reject" : "close");
    }
    return true;
}

QQuickItem *FocusNavigator::areaOf(QQuickItem *item) const
{
    return focus::areaOf(item);
}

bool FocusNavigator::inSight(const QQuickItem *item)
{
    return focus::inSight(item);
}

bool FocusNavigator::canTakeFocus(const QQuickItem *item)
{
    return focus::canTakeFocus(item);
}

void FocusNavigator::scrollIntoView(QQuickItem *item)
{
    focus::scrollIntoView(item);
}

void FocusNavigator::focusControl(QQuickItem *target, Qt::FocusReason reason)
{
    // The tab reason makes controls draw their keyboard-focus frame.
    target->forceActiveFocus(reason);
    focus::scrollIntoView(target);
}

bool FocusNavigator::focusFirstIn(QQuickItem *area)
{
    if (!area || !area->isVisible())
        return false;
    if (QQuickItem *named = namedInitialFocus(area))
        return focusFirstIn(named);
    QQuickItem *target = focus::firstControlIn(area);
    if (!target) {
        // Until its first control is laid out, the area holds the focus.
        area->forceActiveFocus(Qt::OtherFocusReason);
        if (!area->hasActiveFocus())
            return false;
        m_holder = area;
        startPending();
        return true;
    }
    // A first control below the fold of a small window is scrolled to, as an
    // arrow key would.
    focusControl(target, Qt::OtherFocusReason);
    return target->hasActiveFocus();
}

bool FocusNavigator::restoreFocusIn(QQuickItem *page)
{
    if (!page || !page->isVisible())
        return false;
    // A page coming on top under an open popup leaves the focus in the popup.
    if (QQuickItem *popup = focus::popupItemOf(focusedItem()); popup && isUp(popup) && !focus::isAncestor(popup, page))
        return false;
    if (QQuickItem *last = m_memory.lastIn(page)) {
        focusControl(last);
        return last->hasActiveFocus();
    }
    return focusFirstIn(page);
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
    QList<QQuickItem *> candidates = focus::controlsIn(focus::areaOf(from));
    // Neither the control itself, what it holds, nor what holds it.
    candidates.removeIf([from](const QQuickItem *item) {
        return item == from || focus::isAncestor(from, item) || focus::isAncestor(item, from);
    });
    const QRectF f = focus::sceneRect(from);
    // Within a scrolling view the arrows go on to its own items, also those
    // scrolled out beyond its edge, before they leave it: otherwise an item
    // below the fold loses to any nearer one beside the view.
    for (const QQuickItem *view = from->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        QList<QQuickItem *> inside = candidates;
        inside.removeIf([view](const QQuickItem *item) { return !focus::isAncestor(view, item); });
        if (QQuickItem *found = nearestTo(f, inside, direction))
            return found;
        break;
    }
    return nearestTo(f, candidates, direction);
}

QQuickItem *FocusNavigator::acrossEdge(QQuickItem *from, Direction direction) const
{
    QQuickItem *region = focus::areaOf(from);
    if (!focus::isRegion(region) || !region->parentItem())
        return nullptr;
    QQuickItem *around = focus::areaOf(region->parentItem());
    const QRectF f = focus::sceneRect(from);
    QList<QQuickItem *> regions = focus::regionsIn(around);
    regions.removeIf([region](const QQuickItem *r) { return r == region || !focus::isRegion(r); });
    const qsizetype index = focus::neighbourIndex(focus::sceneRect(region), f, rectsOf(regions), toSearch(direction));
    if (index >= 0)
        return entryOf(regions[index], &f, direction);
    // Controls that lie in no region (a sign-in form below its title bar).
    QList<QQuickItem *> loose = focus::controlsIn(around);
    loose.removeIf([around](QQuickItem *item) { return focus::areaOf(item) != around; });
    return nearestTo(f, loose, direction);
}

QQuickItem *FocusNavigator::entryOf(QQuickItem *region, const QRectF *from, Direction direction) const
{
    const FocusArea *attached = FocusArea::of(region);
    if (attached && attached->entry() && focus::isAncestor(region, attached->entry())
        && canTakeFocus(attached->entry()))
        return attached->entry();
    if (QQuickItem *last = m_memory.lastIn(region))
        return last;
    if (from)
        if (QQuickItem *found = nearestTo(*from, focus::controlsIn(region), direction))
            return found;
    return initialControlIn(region);
}

bool FocusNavigator::move(Direction direction)
{
    if (!m_window)
        return false;
    // A lost or held focus is put where it belongs first.
    if (m_holder && focusedItem() == m_holder) {
        if (releaseHolder(Qt::TabFocusReason))
            return true;
    } else if (focusFell() && repair()) {
        m_pendingTimer.stop();
        return true;
    }
    QQuickItem *from = focusedItem();
    QQuickItem *target = nullptr;
    if (!from || !from->activeFocusOnTab()) {
        // Nothing focusable has the focus yet: enter the focus chain.
        target = nextInChain(from ? from : m_window->contentItem(), true);
    } else {
        target = nearest(from, direction);
        if (!target)
            target = acrossEdge(from, direction);
    }
    if (!target)
        return false;
    focusControl(target);
    return true;
}

bool FocusNavigator::crossEdge(Direction direction)
{
    QQuickItem *from = focusedItem();
    QQuickItem *target = from ? acrossEdge(from, direction) : nullptr;
    if (!target)
        return false;
    focusControl(target);
    return true;
}

QQuickItem *FocusNavigator::nextInChain(QQuickItem *start, bool forward) const
{
    QQuickItem *next = start;
    for (int guard = 0; guard < 10000; ++guard) {
        next = next->nextItemInFocusChain(forward);
        if (!next || next == start || next == m_window->contentItem())
            return nullptr;
        if (canTakeFocus(next))
            return next;
    }
    return nullptr;
}

bool FocusNavigator::stepArea(bool forward)
{
    if (!m_window)
        return false;
    QQuickItem *from = focusedItem();
    // Inside an open popup the popup is the only area.
    if (from && focus::popupItemOf(from))
        return false;
    const QList<QQuickItem *> regions = focus::regionsIn(m_window->contentItem());
    if (regions.isEmpty())
        return false;
    qsizetype current = -1;
    for (qsizetype i = 0; i < regions.size() && from; ++i)
        if (regions[i] == from || focus::isAncestor(regions[i], from))
            current = i;
    const qsizetype n = regions.size();
    const qsizetype next = current < 0 ? (forward ? 0 : n - 1) : (current + (forward ? 1 : n - 1)) % n;
    if (next == current)
        return false;
    QQuickItem *target = entryOf(regions[next], nullptr, Down);
    if (!target)
        return false;
    focusControl(target);
    return true;
}

bool FocusNavigator::stepFocus(bool forward)
{
    QQuickItem *from = focusedItem();
    QQuickItem *next = nextInChain(from ? from : m_window->contentItem(), forward);
    if (!next)
        return false;
    focusControl(next, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool FocusNavigator::activateFocused()
{
    QQuickItem *item = focusedItem();
    if (!item || focus::isTextField(item))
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
