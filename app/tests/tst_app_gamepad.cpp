/*
 * Presses buttons on a virtual SDL controller and checks where the focus lands in a live QML
 * window. The scene, the navigator and the device are set up once and shared by all the tests, as
 * is the scene's click log. A press travels from SDL's button state through the pad's polling to
 * the focus navigator, so the tests wait a few poll periods or retry their comparison instead of
 * checking at once. Each test first puts the focus where it needs it.
 */
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "core/input/gamepad_input.h"
#include "ui/test_view.h"


#define SDL_MAIN_HANDLED
#include <SDL.h>


using namespace lv;
using lv::test::TestView;

// SDL's virtual joystick stands in for a game pad: its buttons must reach the
// focus navigator as the remote-control keys.
class GamepadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void dpadMovesFocusAndAActivates();
    void heldDpadRepeats();
    void shouldersStepBetweenAreas();
    void inactiveWindowIgnoresThePad();

private:
    // Changes the virtual device's state and returns at once. The focus moves later, when the pad
    // next polls, so a press and its release need a wait between them to be seen as two events.
    void press(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
    }
    // Gives an empty string when nothing has the active focus, so a comparison fails with a
    // readable value and no null item is touched.
    QString focused() const
    {
        QQuickItem *item = m_view->view.activeFocusItem();
        return item ? item->objectName() : QString();
    }

    std::unique_ptr<TestView> m_view;
    SDL_Joystick *m_joystick = nullptr;
    // Stays -1 until the device is attached, which tells cleanup whether there is one to detach.
    int m_device = -1;
};

void GamepadTest::initTestCase()
{
    // Mirroring puts "first" at the far right and "fifth" at the far left, so a physical left
    // press walks up the numbers. Five buttons of 100 and four gaps of 10 take 540 of the 600
    // pixels.
    m_view = std::make_unique<TestView>(R"(
import QtQuick
import QtQuick.Controls
import Lumivor
Row {
    id: root
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    spacing: 10
    property var log: []
    // Two regions the shoulder buttons step between; arrows cross them.
    Row {
        spacing: 10
        FocusArea.region: true
        Repeater {
            model: ["first", "second", "third"]
            Button { objectName: modelData; width: 100; height: 40; onClicked: root.log.push(modelData) }
        }
    }
    Row {
        spacing: 10
        FocusArea.region: true
        Repeater {
            model: ["fourth", "fifth"]
            Button { objectName: modelData; width: 100; height: 40; onClicked: root.log.push(modelData) }
        }
    }
}
)",
                                        QSize(600, 60));
    QVERIFY(m_view->ready());
    // The pad is ignored while the window is inactive, so the later tests need the activation to
    // be complete.
    QVERIFY(QTest::qWaitForWindowActive(&m_view->view));
    FocusNavigator::instance().attach(&m_view->view);
    GamepadInput *pad = FocusNavigator::instance().gamepad();
    // The test does not initialise SDL itself; the pad has to be running before the virtual device
    // is attached below.
    QVERIFY(pad && pad->isRunning());

    // Declared as a game controller with the full set of axes and buttons and no hats, so the
    // D-pad arrives as plain buttons.
    m_device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
    QVERIFY2(m_device >= 0, SDL_GetError());
    m_joystick = SDL_JoystickOpen(m_device);
    QVERIFY(m_joystick);
    QTRY_COMPARE(pad->controllerCount(), 1);
}

void GamepadTest::cleanupTestCase()
{
    // This also runs after a failed initTestCase, hence the guards. The joystick is closed before
    // its device is detached, and the navigator lets go of the view before the view is destroyed.
    if (m_joystick)
        SDL_JoystickClose(m_joystick);
    if (m_device >= 0)
        SDL_JoystickDetachVirtual(m_device);
    FocusNavigator::instance().detach();
    m_view.reset();
}

void GamepadTest::dpadMovesFocusAndAActivates()
{
    m_view->find("first")->forceActiveFocus();
    // Mirrored row: "second" lies to the physical left of "first".
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    QTRY_COMPARE(focused(), QStringLiteral("second"));
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    // Lets the pad see the release before the opposite direction goes down.
    QTest::qWait(3 * GamepadInput::kPollMs);

    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    QTRY_COMPARE(focused(), QStringLiteral("first"));
    press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    QTest::qWait(3 * GamepadInput::kPollMs);

    press(SDL_CONTROLLER_BUTTON_A, true);
    QTest::qWait(3 * GamepadInput::kPollMs);
    press(SDL_CONTROLLER_BUTTON_A, false);
    // Exactly one entry: a press held over several polls and then released counts as one click.
    QTRY_COMPARE(m_view->root()->property("log").toStringList(), QStringList{QStringLiteral("first")});
}

void GamepadTest::heldDpadRepeats()
{
    m_view->find("first")->forceActiveFocus();
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    QTRY_COMPARE(focused(), QStringLiteral("second"));
    // After the repeat delay it keeps moving while held, to the row's end.
    QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("fifth"), 2000);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    QTest::qWait(3 * GamepadInput::kPollMs);
    // Released: no more moves.
    m_view->find("second")->forceActiveFocus();
    // Long enough for the repeat delay and three repeats. A press still thought to be held would
    // by then have moved the focus on from "second".
    QTest::qWait(GamepadInput::kRepeatDelayMs + 3 * GamepadInput::kRepeatIntervalMs);
    QCOMPARE(focused(), QStringLiteral("second"));
}

void GamepadTest::shouldersStepBetweenAreas()
{
    // The log is shared with the earlier tests and may already hold clicks, so the end of the test
    // compares against this copy and not against an empty list.
    const QStringList clicked = m_view->root()->property("log").toStringList();
    // Each region gets back the control it last had.
    m_view->find("fourth")->forceActiveFocus();
    m_view->find("second")->forceActiveFocus();
    const auto tap = [this](SDL_GameControllerButton button) {
        press(button, true);
        QTest::qWait(3 * GamepadInput::kPollMs);
        press(button, false);
        QTest::qWait(3 * GamepadInput::kPollMs);
    };
    tap(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    QTRY_COMPARE(focused(), QStringLiteral("fourth"));
    tap(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    QTRY_COMPARE(focused(), QStringLiteral("second"));
    QCOMPARE(m_view->root()->property("log").toStringList(), clicked); // a step activates nothing
}

void GamepadTest::inactiveWindowIgnoresThePad()
{
    m_view->find("third")->forceActiveFocus();
    QQuickView other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    // Both conditions are needed: the other window must have gained the activation and ours must
    // have lost it, or the press below would prove nothing.
    if (!QTest::qWaitForWindowActive(&other) || m_view->view.isActive())
        QSKIP("This platform does not move the activation between windows");
    // With the window active, this press would move the focus from "third" to "fourth".
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    QTest::qWait(5 * GamepadInput::kPollMs);
    press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    QTest::qWait(3 * GamepadInput::kPollMs);
    // An inactive window has no active focus item; the focus stays put.
    QVERIFY(m_view->find("third")->hasFocus());
}

QTEST_MAIN(GamepadTest)
#include "tst_app_gamepad.moc"
