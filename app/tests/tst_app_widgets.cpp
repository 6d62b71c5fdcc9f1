/*
 * Checks the app's text helpers by calling them directly and its QML components by loading small
 * scenes into a TestView. The scene tests find items by object name, then read properties, send
 * mouse events or examine the pixels of a grabbed window. Settings and global data are
 * process-wide singletons, so init() resets them before each row, after initTestCase() has pointed
 * the preferences at a temporary file. The panel tests switch these settings while a scene is open
 * and expect it to follow.
 */
#include "main/static_qml_modules.h"
#include "services/app_settings_service.h"
#include "services/global_data_service.h"
#include "services/plain_preferences.h"
#include "ui/test_view.h"
#include "utils/ui_format.h"

#include <QDir>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTemporaryDir>


using namespace lv;
using lv::test::TestView;

namespace {

// Expected in place of an error text that contains a Latin letter.
const QString kServerUnreachable = QStringLiteral(
    "دسترسی به سرور امکان\u200Cپذیر نیست. لطفاً اتصال اینترنت خود را بررسی کنید.");
// Expected when the error is empty, missing or not a string.
const QString kNoConnection = QStringLiteral("ارتباط با سرور برقرار نشد. لطفاً اینترنت خود را بررسی کنید.");

// Presses at the given point and moves up by the distance, so a positive value scrolls towards the
// end of the content. From y = 300 with 200 the moves go 280, 260 and so on to 100.
void dragVertically(QQuickView &view, QPoint from, int distance)
{
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step) {
        // Multiplying before dividing keeps the last step exact: 25 * 10 / 10 is 25, while 25 / 10
        // * 10 would stop at 20. The delay of 16 ms spreads the moves over time like a real drag.
        QTest::mouseMove(&view, from - QPoint(0, distance * step / 10), 16);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, {}, from - QPoint(0, distance), 16);
}

} // namespace

class WidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void formatToman_data();
    void formatToman();
    void formatTomanFromQml();
    void overlongTextIsCut_data();
    void overlongTextIsCut();
    void errorViewMessage_data();
    void errorViewMessage();
    void errorViewLayoutAndRetry();
    void glassPanelsFollowLowPerformanceMode();
    void blurredPanelSoftensWhatIsBehind();
    void mouseDragsScrollViews_data();
    void mouseDragsScrollViews();

private:
    QTemporaryDir m_dir;
};

void WidgetsTest::initTestCase()
{
    // Has to come before the first init(), so that the services are reset with the test's own file
    // in place.
    PlainPreferences::instance().setFilePath(m_dir.filePath(QStringLiteral("prefs.ini")));
}

void WidgetsTest::init()
{
    // Without this, the low performance mode set by one panel test would still be on in the next.
    AppSettingsService::instance().reset();
    GlobalDataService::instance().reset();
}

void WidgetsTest::formatToman_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1,000") << qint64(1000) << "1,000";
    QTest::newRow("six digits") << qint64(250000) << "250,000";
    QTest::newRow("seven digits") << qint64(1234567) << "1,234,567";
    QTest::newRow("minus stays in front") << qint64(-1234) << "-1,234";
    // The sign must not count as a digit, or a separator would follow it as in "-,999".
    QTest::newRow("minus, three digits") << qint64(-999) << "-999";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9,223,372,036,854,775,807";
    // The digits are one more than the largest qint64, so simply negating the amount would
    // overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void WidgetsTest::formatToman()
{
    QFETCH(qint64, amount);
    QFETCH(QString, text);
    // The qualifier is needed: inside the class the plain name means the test slot, which takes no
    // argument.
    QCOMPARE(lv::formatToman(amount), text);
}

void WidgetsTest::formatTomanFromQml()
{
    TestView view(R"(
import QtQuick
import Lumivor
Item { property string price: LvFormat.formatToman(1250000) + " تومان" }
)");
    // There is no root item if the source fails to load, so this must pass before the property is
    // read.
    QVERIFY(view.root());
    QCOMPARE(view.root()->property("price").toString(), QStringLiteral("1,250,000 تومان"));
}

void WidgetsTest::overlongTextIsCut_data()
{
    QTest::addColumn<QString>("text");
    // The limit counts UTF-16 units, not visible characters.
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("shown");
    const QString face = QString::fromUcs4(U"\U0001F600"); // two UTF-16 units
    QTest::newRow("short") << "سایه" << 8 << "سایه";
    QTest::newRow("exactly the limit") << "abcd" << 4 << "abcd";
    QTest::newRow("beyond") << "abcdef" << 4 << "abcd";
    QTest::newRow("empty") << "" << 4 << "";
    // Three letters and the pair make five units. A cut at four would keep half a pair, so the
    // result falls back to three.
    QTest::newRow("a pair across the limit stays whole or goes") << ("abc" + face) << 4 << "abc";
    // Two letters and the pair are exactly four units, so the pair stays and only "cd" goes.
    QTest::newRow("a pair before the limit") << ("ab" + face + "cd") << 4 << ("ab" + face);
}

void WidgetsTest::overlongTextIsCut()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, shown);
    QCOMPARE(lv::cutText(text, max), shown);
}

void WidgetsTest::errorViewMessage_data()
{
    QTest::addColumn<QString>("error"); // a QML expression
    QTest::addColumn<QString>("message");

    QTest::newRow("host lookup") << R"("Failed host lookup: 'api.example'")" << kServerUnreachable;
    QTest::newRow("exception") << R"("SocketException")" << kServerUnreachable;
    // A single Latin letter is enough to have the whole text replaced.
    QTest::newRow("one Latin letter") << R"("خطای x رخ داد")" << kServerUnreachable;
    QTest::newRow("Persian stays") << R"("اطلاعاتی یافت نشد.")" << QStringLiteral("اطلاعاتی یافت نشد.");
    // Digits of either script are not letters, so the text is shown unchanged.
    QTest::newRow("Persian with digits") << R"("کد ۴۰۴ - 404")" << QStringLiteral("کد ۴۰۴ - 404");
    QTest::newRow("empty text") << R"("")" << kNoConnection;
    QTest::newRow("absent") << "undefined" << kNoConnection;
    QTest::newRow("null") << "null" << kNoConnection;
    QTest::newRow("a number") << "42" << kNoConnection;
    // Only strings are looked at: the text inside the object is ignored, although the same words
    // as a string give the other message.
    QTest::newRow("an Error object") << R"(new Error("Failed host lookup"))" << kNoConnection;
    // The outer parentheses make this an object; a bare brace after the property name would be
    // read as a block of statements.
    QTest::newRow("an object") << R"(({ message: "x" }))" << kNoConnection;
}

void WidgetsTest::errorViewMessage()
{
    QFETCH(QString, error);
    QFETCH(QString, message);

    // The expression is pasted into the source, so undefined, null and objects reach the property
    // as real JavaScript values and not as text.
    TestView view(QStringLiteral(R"(
import QtQuick
import Lumivor
CustomErrorWidget { error: %1 }
)").arg(error).toUtf8());
    QVERIFY(view.ready());
    QCOMPARE(view.find("errorMessage")->property("text").toString(), message);
}

void WidgetsTest::errorViewLayoutAndRetry()
{
    TestView view(R"(
import QtQuick
import Lumivor
CustomErrorWidget { error: "اطلاعاتی یافت نشد." }
)");
    QVERIFY(view.ready());
    // The signal is declared in QML and has no C++ member to point to, so the spy needs the
    // SIGNAL() form.
    QSignalSpy retry(view.root(), SIGNAL(retry()));
    QCOMPARE(view.find("errorTitle")->property("text").toString(), QStringLiteral("اوه! مشکلی پیش آمد"));
    auto *button = view.find("retryButton");
    QCOMPARE(button->property("text").toString(), QStringLiteral("تلاش مجدد"));
    // Top to bottom: title, message, button.
    const auto top = [](QQuickItem *item) { return item->mapToScene(QPointF(0, 0)).y(); };
    // Scene positions are compared because the items may have different parents, whose own
    // coordinates would not be comparable.
    QVERIFY(top(view.find("errorTitle")) < top(view.find("errorMessage")));
    QVERIFY(top(view.find("errorMessage")) < top(button));
    // The middle of the button in scene coordinates, which match the window's own here.
    QTest::mouseClick(&view.view, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QCOMPARE(retry.count(), 1);
}

void WidgetsTest::glassPanelsFollowLowPerformanceMode()
{
    TestView view(R"(
import QtQuick
import Lumivor
Item {
    Rectangle { id: page; anchors.fill: parent; color: "#3050a0" }
    CinematicGlassBox { objectName: "a"; width: 200; height: 100; backdrop: page }
    CinematicGlassBox { objectName: "b"; y: 120; width: 200; height: 100; backdrop: page; color: "#80102030" }
}
)");
    QVERIFY(view.ready());
    const auto blurActive = [&](const char *box) {
        // The inner names occur once in each panel, so the search starts at the panel and not at
        // the root.
        return view.find(box)->findChild<QQuickItem *>(QStringLiteral("glassBlur"))->property("active").toBool();
    };
    const auto fill = [&](const char *box) {
        return view.find(box)->findChild<QQuickItem *>(QStringLiteral("glassFill"))->property("color").value<QColor>();
    };
    // The form without blur: grey 0x1E at 95 % opacity, whatever colour the panel was given.
    const QColor solid = QColor::fromRgbF(0x1E / 255.0, 0x1E / 255.0, 0x1E / 255.0, 0.95);

    QVERIFY(blurActive("a") && blurActive("b"));
    // Compared by rgba(), which rounds to 8 bits per channel, so tiny differences from the
    // fractions do not matter. An opacity of 0.4 becomes 102.
    QCOMPARE(fill("a").rgba(), QColor::fromRgbF(0x16 / 255.0, 0x16 / 255.0, 0x18 / 255.0, 0.4).rgba());
    // A colour set on the panel replaces the default tint. The first two digits are the opacity,
    // 0x80 or about half.
    QCOMPARE(fill("b"), QColor("#80102030"));

    AppSettingsService::instance().setLowPerformanceMode(true);
    QVERIFY(!blurActive("a") && !blurActive("b"));
    QCOMPARE(fill("a").rgba(), solid.rgba());
    QCOMPARE(fill("b").rgba(), solid.rgba());

    // Asking for blur brings it back without low performance mode being switched off here first.
    AppSettingsService::instance().setEnableBlur(true);
    QVERIFY(blurActive("a") && blurActive("b"));
    QCOMPARE(fill("b"), QColor("#80102030"));

    // Blur switched off alone gives the solid form too.
    AppSettingsService::instance().setEnableBlur(false);
    QVERIFY(!blurActive("a"));
    QCOMPARE(fill("a").rgba(), solid.rgba());
}

void WidgetsTest::blurredPanelSoftensWhatIsBehind()
{
    // Sharp 4 px stripes behind; the panel covers the middle.
    TestView view(R"(
import QtQuick
import Lumivor
Item {
    Item {
        id: page
        anchors.fill: parent
        Row { Repeater { model: 100; Rectangle { width: 4; height: 300; color: index % 2 ? "white" : "black" } } }
        Rectangle { objectName: "plain"; x: 400; width: 200; height: 300; color: "white" }
    }
    CinematicGlassBox { objectName: "panel"; x: 100; y: 50; width: 200; height: 200; radius: 20; backdrop: page }
}
)",
                  {600, 300});
    QVERIFY(view.ready());
    // The software renderer does not run shader effects, so there would be no blur to measure.
    if (view.view.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        QSKIP("The blur needs a GPU scene graph");
    // Gives the scene time to draw the backdrop and the blur before the grab.
    QTest::qWait(200);
    const QImage blurred = view.view.grabWindow();
    if (blurred.isNull())
        QSKIP("This platform cannot grab the window");
    blurred.save(QDir::current().filePath(QStringLiteral("glass_blurred.png")));

    // Neighbouring columns: far apart outside, close together under the panel.
    const auto contrast = [](const QImage &image, int x0, int y) {
        int most = 0;
        // Forty columns hold about ten edges of the 4 px stripes, so the largest step is found
        // wherever the window begins.
        for (int x = x0; x < x0 + 40; ++x)
            most = qMax(most, qAbs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y))));
        return most;
    };
    // Left of the panel, where black next to white differs by 255.
    QVERIFY(contrast(blurred, 20, 150) > 200);
    // Columns 180 to 220 lie around the middle of the panel, which spans 100 to 300, well away
    // from its edges and round corners.
    QVERIFY2(contrast(blurred, 180, 150) < 20, qPrintable(QString::number(contrast(blurred, 180, 150))));
    // The stripes still show through as a mid grey, darkened by the panel's tint.
    const int grey = qGray(blurred.pixel(200, 150));
    // Evenly mixed stripes give about 127. Under the tint of about 0x16 at 0.4 that is 127 * 0.6 +
    // 22 * 0.4, or about 85.
    QVERIFY2(grey > 40 && grey < 120, qPrintable(QString::number(grey)));

    // The blur is kept between frames, but follows the panel to a new place
    // and the backdrop when it changes.
    const auto centreGrey = [&view] {
        // Lets a frame with the latest change be drawn before the grab.
        QTest::qWait(100);
        return qGray(view.view.grabWindow().pixel(490, 150));
    };
    // The panel now covers 390 to 590, so the sampled column 490 is its centre and lies over the
    // white rectangle.
    view.find("panel")->setX(390);
    // White under the tint gives about 255 * 0.6 + 9 = 162. A blur left over from the stripes
    // would stay near 85 and fail.
    QVERIFY2(centreGrey() > 140, qPrintable(QString::number(centreGrey())));
    view.find("plain")->setProperty("color", QColor(Qt::black));
    // Black leaves little more than the tint's own share, about 9.
    QVERIFY2(centreGrey() < 30, qPrintable(QString::number(centreGrey())));
    // Back over the stripes, which the checks of the solid form need behind the panel.
    view.find("panel")->setX(100);

    AppSettingsService::instance().setLowPerformanceMode(true);
    QTest::qWait(100);
    const QImage solid = view.view.grabWindow();
    solid.save(QDir::current().filePath(QStringLiteral("glass_solid.png")));
    // Column 200 starts stripe 50, an even and therefore black one, so the result is about 30 *
    // 0.95 = 28. Over a white stripe it would be about 41, a step of 13 that the limit below
    // allows.
    QVERIFY(qAbs(qGray(solid.pixel(200, 150)) - 0x1E) <= 10);
    // 95 % opaque: the stripes shine through at 5 % at most.
    QVERIFY(contrast(solid, 180, 150) <= 14);
}

void WidgetsTest::mouseDragsScrollViews_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("moves");

    // Forty rows of 60 make 2400 px of content in a window 400 high, so there is plenty of room to
    // scroll.
    const QString content = QStringLiteral("Column { Repeater { model: 40; Rectangle { width: 300; height: 60 } } }");
    const QString common = QStringLiteral("objectName: 'scroller'; anchors.fill: parent; ");
    QTest::newRow("ScrollView with the behaviour")
        << "ScrollView { " + common + "DesktopScrollBehavior.enabled: true; " + content + " }" << true;
    QTest::newRow("ScrollView without it") << "ScrollView { " + common + content + " }" << false;
    QTest::newRow("ListView as it is")
        << "ListView { " + common + "model: 40; delegate: Rectangle { width: 300; height: 60 } }" << true;
}

void WidgetsTest::mouseDragsScrollViews()
{
    QFETCH(QString, view);
    QFETCH(bool, moves);

    TestView scene(QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Lumivor
Item {
    %1
}
)").arg(view).toUtf8(),
                   {320, 400});
    QVERIFY(scene.ready());
    QQuickItem *scroller = scene.find("scroller");
    // A ListView is itself a Flickable, while a ScrollView holds one as its content item. The
    // position has to be read from the Flickable in both cases.
    QQuickItem *flickable = scroller->inherits("QQuickFlickable") ? scroller
                                                                  : scroller->property("contentItem").value<QQuickItem *>();
    QVERIFY(flickable);
    dragVertically(scene.view, {160, 300}, 200);
    // The content may glide on after the release, so the position is read once it has come to
    // rest.
    QTRY_VERIFY(!flickable->property("moving").toBool());
    // Not compared with the full 200 px, since the drag threshold takes some of the way and a
    // glide can add to it. More than 50 counts as scrolled.
    QCOMPARE(flickable->property("contentY").toReal() > 50, moves);
}

QTEST_MAIN(WidgetsTest)
#include "tst_app_widgets.moc"
