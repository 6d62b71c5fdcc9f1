#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <QList>

#include <memory>

namespace lv {

class GamepadInput;

// Marks an item as a focus area (the page area, the sidebar, a dialog): arrow
// keys move the focus only within the nearest area around the focused item
// and stop at its edges. In QML: FocusArea.enabled: true.
class FocusArea : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FocusArea is an attached property")
    QML_ATTACHED(lv::FocusArea)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    // A region the game pad's shoulder buttons step to, whose edges the
    // arrows cross (the sidebar, the header); every area is one too.
    Q_PROPERTY(bool step READ isStep WRITE setStep NOTIFY stepChanged)

public:
    explicit FocusArea(QObject *parent = nullptr) : QObject(parent) { }
    static FocusArea *qmlAttachedProperties(QObject *object) { return new FocusArea(object); }
    // The attached object of `item`, if QML made one.
    static FocusArea *of(const QQuickItem *item);
    // Whether `item` is marked as an area.
    static bool isArea(const QQuickItem *item);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled)
    {
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
        Q_EMIT enabledChanged();
    }

    bool isStep() const { return m_step; }
    void setStep(bool step)
    {
        if (m_step == step)
            return;
        m_step = step;
        Q_EMIT stepChanged();
    }

Q_SIGNALS:
    void enabledChanged();
    void stepChanged();

private:
    bool m_enabled = false;
    bool m_step = false;
};

// Directional input for the whole window, for keyboards, remote controls and
// game pads. Every key goes to the focused item first; what it leaves unhandled:
// - arrows move the focus to the nearest visible, enabled, focusable item
//   (activeFocusOnTab) in that physical direction; a text field keeps those
//   its caret follows (Left and Right inside the text, Up and Down inside a
//   multi-line field's lines);
// - Select, Enter and Numpad Enter activate the focused control (as Space
//   would, or through its clicked() signal);
// - Tab and Shift+Tab step through the focus chain;
// - Escape in a text field leaves it for the control below; otherwise it
//   emits dismiss() while a popup is open, else back(); the Back key and the
//   mouse's back button emit back().
// Before any item sees them: a held Enter, Select or Space (outside a field)
// activates once, not with every repeat; Tab in a multi-line field steps on
// instead of typing; Ctrl+Tab and Ctrl+Shift+Tab (the game pad's shoulder
// buttons) step to the next and previous area.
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
    // Activates the focused control as the activation keys do.
    Q_INVOKABLE bool activateFocused();
    // The shoulder buttons: the focus goes to the first control of the next
    // (or previous) area in the window's order, wrapping around.
    Q_INVOKABLE bool stepArea(bool forward);

    // Gives the focus to the item `area` names as its "initialFocus" (on it or
    // on the view it holds), else to its first focusable control, else to the
    // area itself. False when `area` cannot take it.
    Q_INVOKABLE bool focusFirstIn(QQuickItem *area);
    // For content that arrives after its page took the focus: while the focus
    // is still on `page` or around it, it moves to the first control of `area`.
    Q_INVOKABLE bool passHeldFocus(QQuickItem *page, QQuickItem *area);

    // The item `move` would pick from `from` (tests and custom views).
    QQuickItem *nearest(QQuickItem *from, Direction direction) const;
    // The area whose edges stop the arrows from `item`: the nearest focus
    // area or open popup around it, else the window's root item.
    QQuickItem *areaOf(QQuickItem *item) const { return searchRoot(item); }
    // Whether the user can see `item` where it stands: visible, enabled, not
    // transparent, not clipped away or outside the window (scrolled out of a
    // view on screen counts as seen), not in a covered or leaving screen.
    static bool inSight(const QQuickItem *item);
    // Scrolls the views around `item` so that it shows, as a focus move does.
    Q_INVOKABLE static void scrollIntoView(QQuickItem *item);

    GamepadInput *gamepad() const { return m_gamepad.get(); }

Q_SIGNALS:
    // Escape that no item took: close the top dialog or panel.
    void dismiss();
    // The mouse's back button or a remote's Back key.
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
    bool hasOpenPopup() const;
    bool deliver(QEvent *event);
    QQuickItem *searchRoot(QQuickItem *from) const;
    QQuickItem *focusedItem() const;
    bool stepFocus(bool forward);
    // The next item of the focus chain that is not in a leaving or covered
    // screen; null when there is none but `start`.
    QQuickItem *nextInChain(QQuickItem *start, bool forward) const;
    // An open dialog's own item takes every key that reaches it; the
    // navigator watches the one around the focus to keep its keys working.
    void watchDialogAround(QQuickItem *item);
    // Keeps the control a dialog was opened from, and gives the focus back to
    // it when the closing dialog leaves it on the window's root.
    void followFocus();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusWatch;
    QPointer<QQuickItem> m_lastOutside;
    QPointer<QQuickItem> m_beforeDialog;
    QList<QPointer<QQuickItem>> m_dialogItems;
    std::unique_ptr<GamepadInput> m_gamepad;
    bool m_delivering = false;
};

} // namespace lv
