#pragma once

#include "core/input/focus_area.h"
#include "core/input/focus_memory.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

namespace lv {

class GamepadInput;

// Directional input for the whole window, for keyboards, remote controls and
// game pads. Every key goes to the focused item first; what it leaves unhandled:
// - arrows move the focus to the nearest control in that physical direction
//   within its area (focus_scene.h); at a region's edge they cross into the
//   neighbouring region (the page's edge toward the sidebar enters its chosen
//   entry, its top the header, and back returns to the page's last control);
//   a text field keeps those its caret follows;
// - Select, Enter and Numpad Enter activate the focused control (as Space
//   would, or through its clicked() signal);
// - Tab and Shift+Tab step through the focus chain;
// - Escape in a text field leaves it for the control below; otherwise, like
//   the Back key, it emits back().
// Before any item sees them: with a popup open, Back and Escape close the top
// one and nothing else; the mouse's back button is a Back key; a held Enter,
// Select or Space (outside a field) activates once, not with every repeat;
// Tab in a multi-line field steps on instead of typing; Ctrl+Tab and
// Ctrl+Shift+Tab (the game pad's shoulder buttons) step between regions.
// A control that goes away (hidden, disabled, removed) while it has the
// focus hands it to the nearest control of its area, or back to the control
// the focus had before a closed popup.
class FocusNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Direction { Left, Right, Up, Down };
    Q_ENUM(Direction)

    static FocusNavigator &instance();
    static FocusNavigator *create(QQmlEngine *, QJSEngine *);
    ~FocusNavigator() override;

    // Installs the navigator and game-pad polling on the window (once per
    // window; a second call is ignored). From QML: FocusNavigator.attach(window).
    Q_INVOKABLE void attach(QQuickWindow *window);
    Q_INVOKABLE void detach();
    QQuickWindow *window() const { return m_window; }

    // The focus move an arrow would make; false when there is no item that way.
    Q_INVOKABLE bool move(Direction direction);
    // For a view that takes the arrows itself (a row of cards): at its end
    // the focus leaves the region that way, as an arrow at its edge does.
    // False when no region lies that way.
    Q_INVOKABLE bool crossEdge(Direction direction);
    // Activates the focused control as the activation keys do.
    Q_INVOKABLE bool activateFocused();
    // The shoulder buttons: the focus enters the next (or previous) region
    // in the window's order, wrapping around.
    Q_INVOKABLE bool stepArea(bool forward);

    // Gives the focus to the item `area` names as its "initialFocus" (on it or
    // on the view it holds), else to its first control, else to the area
    // itself. False when `area` cannot take it.
    Q_INVOKABLE bool focusFirstIn(QQuickItem *area);
    // A page uncovered or a tab chosen again: the control that last had the
    // focus in `page`, where the page left it; else as focusFirstIn.
    Q_INVOKABLE bool restoreFocusIn(QQuickItem *page);
    // For content that arrives after its page took the focus: while the focus
    // is still on `page` or around it, it moves to the first control of `area`.
    Q_INVOKABLE bool passHeldFocus(QQuickItem *page, QQuickItem *area);

    // The item `move` would pick from `from` (tests and custom views).
    QQuickItem *nearest(QQuickItem *from, Direction direction) const;
    // The area whose edges stop the arrows from `item`.
    QQuickItem *areaOf(QQuickItem *item) const;
    // Whether the user can see `item` where it stands (focus_scene.h).
    static bool inSight(const QQuickItem *item);
    // Whether the focus may land on `item`.
    static bool canTakeFocus(const QQuickItem *item);
    // Scrolls the views around `item` so that it shows, as a focus move does.
    Q_INVOKABLE static void scrollIntoView(QQuickItem *item);

    GamepadInput *gamepad() const { return m_gamepad.get(); }

Q_SIGNALS:
    // Back (the remote's Back, the pad's B or Back, the mouse's back button,
    // Escape) that neither a popup nor an item took: go back.
    void back();
    // The navigator activated a control (not emitted when the control took the
    // key itself, as a Button does with Select).
    void activated(QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusNavigator();
    bool handleKey(QKeyEvent *event);
    bool preempt(QKeyEvent *event);
    bool swallowsRepeat(const QKeyEvent *event) const;
    // Moves the focus out of a focused text field, to the control below it
    // when there is one; false when no field has the focus or nothing is near.
    bool leaveField();
    // The open popup on top, or null.
    QObject *topPopup() const;
    // Closes the top popup when its policy lets Escape close it; true when a
    // popup was open (the key is spent on it either way).
    bool closeTopPopup();
    QQuickItem *focusedItem() const;
    bool stepFocus(bool forward);
    // The next control of the focus chain; null when there is none but `start`.
    QQuickItem *nextInChain(QQuickItem *start, bool forward) const;
    // Where an arrow leaving `from`'s region that way lands, or null.
    QQuickItem *acrossEdge(QQuickItem *from, Direction direction) const;
    // Where the focus lands when it enters `region` (from the control at
    // `from` that way, when given).
    QQuickItem *entryOf(QQuickItem *region, const QRectF *from, Direction direction) const;
    void focusControl(QQuickItem *target, Qt::FocusReason reason = Qt::TabFocusReason);
    // An open dialog's own item takes every key that reaches it; the
    // navigator watches the one around the focus to keep its keys working.
    void watchDialogAround(QQuickItem *item);
    void focusChanged();
    // What waits for the scene to settle: an area holding the focus for its
    // first control, or the repair of a lost focus. True when done.
    void startPending();
    bool settlePending();
    // The area holding the focus hands it to its first control, once it has one.
    bool releaseHolder(Qt::FocusReason reason);
    // The focused control went away: the focus goes where it stood, in its area.
    bool repair();
    // The focus stands where Qt leaves a lost one.
    bool focusOnFallenSpot() const;
    // It fell there, or the control holding it went out of sight.
    bool focusFell() const;

    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_windowWatch;
    QList<QPointer<QQuickItem>> m_dialogItems;
    focus::FocusMemory m_memory;
    // The control that has (or last had) the focus, its place and what lies
    // around it, for the repair when it goes.
    QPointer<QQuickItem> m_current;
    QRectF m_currentRect;
    QList<QPointer<QQuickItem>> m_currentAncestors;
    QPointer<QQuickItem> m_currentArea;
    QPointer<QQuickItem> m_currentScreen;
    // An area that took the focus itself, waiting for its first control.
    QPointer<QQuickItem> m_holder;
    QTimer m_pendingTimer;
    int m_pendingTries = 0;
    std::unique_ptr<GamepadInput> m_gamepad;
};

} // namespace lv
