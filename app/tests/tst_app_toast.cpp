/*
 * Checks the toast singleton together with the ToastHost that draws it in a real window. Each
 * scene is loaded into a TestView, toasts are raised either from C++ or through functions of the
 * scene, and the items are then looked up by object name and compared. Since the singleton
 * outlives every view, it is reset around each test. Timing checks run on scaled durations and
 * depend on the waits falling between the expected ends.
 */
#include "main/static_qml_modules.h"
#include "ui/test_view.h"
#include "utils/toast_utils.h"

#include <QElapsedTimer>
#include <QQmlContext>


using namespace lv;
using lv::test::TestView;

namespace {

// The 4 s and 7 s durations run 20 times faster here: 200 ms and 350 ms.
constexpr double kScale = 0.05;

// The scene is mirrored so that the geometry test can show that the toast keeps its physical side.
// Its functions return the result of show() to C++. The action stores ToastUtils.visible at the
// moment it runs, which lets a test see whether the toast was hidden before or after.
const QByteArray kToastScene = R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    property var calls: []
    function showWithAction(label) {
        return ToastUtils.show(null, "پیام", {
            actionLabel: label,
            onActionPressed: function () { calls.push(ToastUtils.visible) }
        })
    }
    function showLabelOnly(label) { return ToastUtils.show(null, "پیام", { actionLabel: label }) }
    ToastHost { anchors.fill: parent }
}
)";

} // namespace

class ToastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void withoutHostNothingIsShown();
    void geometry_data();
    void geometry();
    void looks_data();
    void looks();
    void newToastReplacesTheShownOne();
    void duration_data();
    void duration();
    void actionButtonHidesThenRuns();

private:
    // The one shared instance; toasts and settings left on it would carry over into the next test.
    ToastUtils &toasts = ToastUtils::instance();
};

void ToastTest::init()
{
    toasts.reset();
    // Set after the reset, so the short durations hold whatever reset() restores.
    toasts.setDurationScale(kScale);
}

void ToastTest::cleanup()
{
    toasts.reset();
}

// Showing without a host must return false and leave nothing visible, and must not keep the toast
// for a host that comes later.
void ToastTest::withoutHostNothingIsShown()
{
    QVERIFY(!toasts.show(nullptr, QStringLiteral("x"), ToastOptions{}));
    QVERIFY(!toasts.showError(QStringLiteral("x")));
    QVERIFY(!toasts.isVisible());

    // From QML as well: no host, no error.
    TestView view(R"(
import QtQuick
import Lumivor
Item { property bool shown: ToastUtils.showError("x") }
)");
    QVERIFY(view.root());
    QCOMPARE(view.root()->property("shown").toBool(), false);
    QVERIFY(!toasts.isVisible());

    // Once a host exists, toasts appear; after it is gone, they are dropped again.
    {
        TestView hosted(kToastScene);
        QVERIFY(hosted.ready());
        QVERIFY(toasts.showSuccess(QStringLiteral("x")));
    }
    // The view and its host were destroyed at the end of the block, well within the toast's 200
    // ms, so it is the loss of the host and not the timer that ends the toast.
    QVERIFY(!toasts.isVisible());
    QVERIFY(!toasts.showSuccess(QStringLiteral("x")));
}

// The width is the smaller of 380 and the window width less 48, and the right margin is 24. For
// 429 the left edge is 429 - 24 - 380 = 25; for 1280 it is 1280 - 24 - 380 = 876. At 428 both
// limits meet: 428 - 48 = 380.
void ToastTest::geometry_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<qreal>("left");
    QTest::addColumn<qreal>("width");

    QTest::newRow("400: 24 px each side") << 400 << 24.0 << 352.0;
    QTest::newRow("428: just fits 380") << 428 << 24.0 << 380.0;
    QTest::newRow("429") << 429 << 25.0 << 380.0;
    QTest::newRow("1280: bottom right") << 1280 << 876.0 << 380.0;
}

void ToastTest::geometry()
{
    QFETCH(int, windowWidth);
    QFETCH(qreal, left);
    QFETCH(qreal, width);

    TestView view(kToastScene, {windowWidth, 500});
    QVERIFY(view.ready());
    QVERIFY(toasts.showSuccess(QStringLiteral("ذخیره شد")));
    auto *toast = view.find("toast");
    QVERIFY(toast && toast->isVisible());
    // Physical position although the scene is mirrored.
    const QRectF r = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
    QCOMPARE(r.left(), left);
    QCOMPARE(r.width(), width);
    // The window is 500 high, so the lower edge lies at 476 whatever the width.
    QCOMPARE(r.bottom(), 500.0 - 24.0);
}

void ToastTest::looks_data()
{
    QTest::addColumn<int>("kind"); // 0 error, 1 success, 2 warning
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("glyph");

    QTest::newRow("error") << 0 << QColor(0xE5, 0x39, 0x35) << 0xEC7E;
    QTest::newRow("success") << 1 << QColor(0x43, 0xA0, 0x47) << 0xEC32;
    QTest::newRow("warning looks like an error") << 2 << QColor(0xE5, 0x39, 0x35) << 0xEC7E;
}

void ToastTest::looks()
{
    QFETCH(int, kind);
    QFETCH(QColor, color);
    QFETCH(int, glyph);

    TestView view(kToastScene);
    QVERIFY(view.ready());
    const QString message = QStringLiteral("متن پیام");
    // QVERIFY expands to a single do-while statement, which is why these branches work without
    // braces.
    if (kind == 0)
        QVERIFY(toasts.showError(message));
    else if (kind == 1)
        QVERIFY(toasts.showSuccess(message));
    else
        QVERIFY(toasts.showWarning(message, view.root()));
    QCOMPARE(view.find("toast")->property("color").value<QColor>(), color);
    QCOMPARE(view.find("toastIcon")->property("glyph").toInt(), glyph);
    QCOMPARE(view.find("toastMessage")->property("text").toString(), message);
    QCOMPARE(view.find("toastMessage")->property("color").value<QColor>(), QColor(Qt::white));
    // None of these calls passes an action, so the button has to stay hidden.
    QVERIFY(!view.find("toastAction")->isVisible());
}

// The second toast takes over text and colour at once and gets its full time.
void ToastTest::newToastReplacesTheShownOne()
{
    TestView view(kToastScene);
    QVERIFY(view.ready());
    QVERIFY(toasts.showError(QStringLiteral("اول")));
    QTest::qWait(120);
    QVERIFY(toasts.showSuccess(QStringLiteral("دوم")));

    auto *message = view.find("toastMessage");
    QCOMPARE(message->property("text").toString(), QStringLiteral("دوم"));
    QCOMPARE(view.find("toast")->property("color").value<QColor>(), QColor(0x43, 0xA0, 0x47));
    // Counts the visible items of that name, since find() alone would not reveal a second toast
    // left on screen.
    int shown = 0;
    for (QObject *o : view.root()->findChildren<QQuickItem *>(QStringLiteral("toast")))
        shown += static_cast<QQuickItem *>(o)->isVisible();
    QCOMPARE(shown, 1);

    // The first toast's time does not cut the second one short.
    QTest::qWait(120);
    QVERIFY(toasts.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.isVisible(), 1000);
}

// The label alone decides the duration, while the button needs both a label and an action.
void ToastTest::duration_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<bool>("button");

    QTest::newRow("plain: 4 s") << QString() << false << 4000 << false;
    QTest::newRow("label without action: 7 s, no button") << "بازخوانی" << false << 7000 << false;
    QTest::newRow("label and action: 7 s with button") << "بازخوانی" << true << 7000 << true;
    QTest::newRow("action without label: 4 s, no button") << QString() << true << 4000 << false;
}

void ToastTest::duration()
{
    QFETCH(QString, label);
    QFETCH(bool, withAction);
    QFETCH(int, durationMs);
    QFETCH(bool, button);

    TestView view(kToastScene);
    QVERIFY(view.ready());
    QElapsedTimer clock;
    // Started before the toast is shown, so the elapsed time can never be shorter than the time
    // the toast was up; the last check relies on this.
    clock.start();
    QVariant shown;
    QMetaObject::invokeMethod(view.root(), withAction ? "showWithAction" : "showLabelOnly", Q_RETURN_ARG(QVariant, shown),
                              Q_ARG(QVariant, label));
    QVERIFY(shown.toBool());
    // durationMs() is the unscaled value; the scale affects only the real time on screen.
    QCOMPARE(toasts.durationMs(), durationMs);
    QCOMPARE(view.find("toastAction")->isVisible(), button);
    if (button)
        QCOMPARE(view.find("toastAction")->property("text").toString(), label);

    // Between the short (200 ms) and the long (350 ms) scaled duration.
    QTest::qWait(270 - int(clock.elapsed()));
    QCOMPARE(toasts.isVisible(), durationMs == 7000);
    QTRY_VERIFY_WITH_TIMEOUT(!toasts.isVisible(), 1000);
    QVERIFY(clock.elapsed() >= int(durationMs * kScale));
}

void ToastTest::actionButtonHidesThenRuns()
{
    TestView view(kToastScene);
    QVERIFY(view.ready());
    QVariant shown;
    QMetaObject::invokeMethod(view.root(), "showWithAction", Q_RETURN_ARG(QVariant, shown),
                              Q_ARG(QVariant, QStringLiteral("تلاش مجدد")));
    auto *button = view.find("toastAction");
    QVERIFY(button && button->isVisible());
    // Clicks the button's centre in scene coordinates, as mouseClick expects a position within the
    // window. The click is delivered before the call returns, so the recorded calls can be read
    // straight away.
    QTest::mouseClick(&view.view, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    const QVariantList calls = view.root()->property("calls").toList();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().toBool(), false); // hidden before the action ran
    QVERIFY(!toasts.isVisible());
}

QTEST_MAIN(ToastTest)
#include "tst_app_toast.moc"
