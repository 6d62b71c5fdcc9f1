#include "main/static_qml_modules.h"
#include "ui/qml_sources.h"
#include "ui/test_view.h"
#include "utils/app_fonts.h"
#include "features/shell/shell_snapshot.h"
#include "utils/lv_icons.h"

#include <QFile>
#include <QRegularExpression>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QQmlExpression>
#include <QSvgRenderer>


using namespace lv;
using lv::test::TestView;

namespace {

QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

int countOf(const QImage &image, const std::function<bool(QColor)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixelColor(x, y));
    return n;
}

} // namespace

class AssetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void familiesResolveToBundledFaces_data();
    void familiesResolveToBundledFaces();
    void boldFamilyRendersBoldFace();
    void renamedFontKeepsItsGlyphs();
    void everyGlyphHasAnIcon();
    void everyGlyphInUseIsInTheTable();
    void iconIsDrawnInItsColour();
    void unknownGlyphIsEmptyAndQuiet();
    void buttonIconSource();
};

void AssetsTest::initTestCase()
{
    QVERIFY(registerAppFonts());
}

void AssetsTest::familiesResolveToBundledFaces_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("resolved");
    QTest::addColumn<QString>("style");

    QTest::newRow("IranYekan") << "IranYekan" << false << "Vazirmatn" << "Regular";
    QTest::newRow("IranYekan bold") << "IranYekan" << true << "Vazirmatn" << "Bold";
    QTest::newRow("IranYekan medium") << "IranYekan" << false << "Vazirmatn" << "Medium";
    QTest::newRow("IranYekanBold") << "IranYekanBold" << false << "IranYekanBold" << "Bold";
    QTest::newRow("default family") << QString() << false << "Vazirmatn" << "Regular";
}

void AssetsTest::familiesResolveToBundledFaces()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(QString, resolved);
    QFETCH(QString, style);

    QFont font = family.isEmpty() ? QGuiApplication::font() : QFont(family);
    font.setBold(bold);
    if (style == QLatin1String("Medium"))
        font.setWeight(QFont::Medium);
    const QFontInfo info(font);
    QCOMPARE(info.family(), resolved);
    QCOMPARE(info.styleName(), style);
}

void AssetsTest::boldFamilyRendersBoldFace()
{
    // The same text asked for as regular, through the bold family, and as bold.
    TestView view(R"(
import QtQuick
Rectangle {
    color: "black"
    Text { objectName: "regular"; y: 0; font.family: "IranYekan"; font.pixelSize: 40; color: "white"; text: "لومیور Lumivor" }
    Text { objectName: "boldFamily"; y: 60; font.family: "IranYekanBold"; font.pixelSize: 40; color: "white"; text: "لومیور Lumivor" }
    Text { objectName: "boldWeight"; y: 120; font.family: "IranYekan"; font.bold: true; font.pixelSize: 40; color: "white"; text: "لومیور Lumivor" }
}
)",
                  {400, 180});
    QVERIFY(view.ready());
    const QImage shot = view.view.grabWindow();
    const auto ink = [&](int top) {
        return countOf(shot.copy(0, top, 400, 60), [](QColor c) { return c.lightness() > 128; });
    };
    const int regular = ink(0), boldFamily = ink(60), boldWeight = ink(120);
    QVERIFY2(boldFamily > regular * 1.2, qPrintable(QStringLiteral("%1 vs %2").arg(boldFamily).arg(regular)));
    QVERIFY2(qAbs(boldFamily - boldWeight) <= boldWeight / 50,
             qPrintable(QStringLiteral("%1 vs %2").arg(boldFamily).arg(boldWeight)));
    QCOMPARE(view.find("boldFamily")->implicitWidth(), view.find("boldWeight")->implicitWidth());
}

void AssetsTest::renamedFontKeepsItsGlyphs()
{
    QFile file(QStringLiteral(":/Lumivor/assets/fonts/Vazirmatn-Bold.ttf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray renamed = withFontFamily(file.readAll(), QStringLiteral("LvRenameCheck"));
    QVERIFY(!renamed.isEmpty());
    const int id = QFontDatabase::addApplicationFontFromData(renamed);
    QVERIFY(id >= 0);
    QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("LvRenameCheck")});
    // Not a font: nothing.
    QVERIFY(withFontFamily(QByteArray("not a font at all"), QStringLiteral("x")).isEmpty());
}

void AssetsTest::everyGlyphHasAnIcon()
{
    const QList<int> glyphs = LvIcons::glyphs();
    // Those the start-up screens need, at least.
    QVERIFY(glyphs.contains(0xEC7E) && glyphs.contains(0xEBA5) && glyphs.contains(0xEC32) && glyphs.contains(0xEC84));
    for (int glyph : glyphs) {
        const QString path = LvIcons::resourcePath(glyph);
        QSvgRenderer svg(path);
        QVERIFY2(svg.isValid(), qPrintable(path));
        QCOMPARE(svg.viewBoxF().size(), QSizeF(24, 24));
        QCOMPARE(LvIcons::instance().source(glyph), QUrl(QStringLiteral("qrc") + path));
    }
}

// Every code point that a view of the application's modules names, and every
// sidebar entry's icon, has its drawing.
void AssetsTest::everyGlyphInUseIsInTheTable()
{
    const QList<int> known = LvIcons::glyphs();
    const QRegularExpression codePoint(QStringLiteral("\\b0x([0-9A-Fa-f]{4})\\b"));
    QStringList missing;
    int views = 0;
    for (const lv::test::QmlSource &source : lv::test::shippedQmlSources()) {
        QVERIFY(source.read);
        ++views;
        for (const QRegularExpressionMatch &m : codePoint.globalMatch(source.text)) {
            const int glyph = m.captured(1).toInt(nullptr, 16);
            if (!known.contains(glyph))
                missing << source.path + QStringLiteral(": ") + m.captured(0);
        }
    }
    QVERIFY(views > 20); // the modules' views were found
    for (const QList<NavItem> &items : {MainModule::navItems(), ProfileModule::navItems()})
        for (const NavItem &item : items)
            if (item.icon && !known.contains(*item.icon))
                missing << item.title + QStringLiteral(": 0x") + QString::number(*item.icon, 16);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void AssetsTest::iconIsDrawnInItsColour()
{
    TestView view(R"(
import QtQuick
import Lumivor
Rectangle {
    color: "black"
    LvIcon { objectName: "icon"; glyph: 0xEC7E; size: 48; color: "#FF3B30" }
}
)",
                  {100, 100});
    QVERIFY(view.ready());
    QQuickItem *icon = view.find("icon");
    QCOMPARE(icon->width(), 48.0);
    QTRY_VERIFY(countOf(view.view.grabWindow().copy(0, 0, 48, 48),
                        [](QColor c) { return c.red() > 200 && c.green() < 100 && c.blue() < 100; })
                > 40);
    const QImage outside = view.view.grabWindow().copy(60, 60, 40, 40);
    QCOMPARE(countOf(outside, [](QColor c) { return c != Qt::black; }), 0);
}

void AssetsTest::unknownGlyphIsEmptyAndQuiet()
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    {
        TestView view(R"(
import QtQuick
import Lumivor
Rectangle {
    color: "black"
    Row { Repeater { model: 30; LvIcon { glyph: 0xE001; size: 24; color: "white" } } }
}
)",
                      {800, 40});
        QVERIFY(view.ready());
        QTest::qWait(50);
        const QImage image = view.view.grabWindow();
        QCOMPARE(countOf(image, [](QColor c) { return c != Qt::black; }), 0);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(g_messages.filter(QStringLiteral("0xE001")).size(), 1);
    QCOMPARE(g_messages.size(), 1);
    QVERIFY(LvIcons::instance().source(0xE001).isEmpty());
}

void AssetsTest::buttonIconSource()
{
    TestView view(R"(
import QtQuick
import QtQuick.Controls
import Lumivor
Button { objectName: "button"; text: "تلاش دوباره"; icon.source: LvIcons.source(0xEBA5) }
)");
    QVERIFY(view.ready());
    QQmlExpression expr(view.view.rootContext(), view.root(), QStringLiteral("icon.source.toString()"));
    QCOMPARE(expr.evaluate().toString(), QStringLiteral("qrc:/Lumivor/assets/icons/eba5.svg"));
}

QTEST_MAIN(AssetsTest)
#include "tst_app_assets.moc"
