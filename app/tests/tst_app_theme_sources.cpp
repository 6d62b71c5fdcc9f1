// Views take every colour from the theme singleton: a colour written into a
// view's source (a hex string, Qt.rgba over numbers, a named colour given to a
// colour property) is a fault that this check names by file and line.
#include "main/static_qml_modules.h"
#include "ui/qml_sources.h"

#include <QColor>
#include <QRegularExpression>
#include <QtTest>

namespace lv::theme_sources {

// The text of a line without its // comment, strings kept.
QString withoutComment(const QString &line)
{
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == u'\\')
                ++i;
            else if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'/' && i + 1 < line.size() && line.at(i + 1) == u'/') {
            return line.left(i);
        }
    }
    return line;
}

// What makes a line's colour literal, or an empty text when it has none.
QString colourLiteralIn(const QString &rawLine)
{
    const QString line = withoutComment(rawLine);
    static const QRegularExpression hex(QStringLiteral(
        "[\"']#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{4}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})[\"']"));
    if (const auto m = hex.match(line); m.hasMatch())
        return m.captured(0);

    // A colour function whose channels are numbers; one over a theme colour's
    // channels (Qt.rgba(Theme.x.r, Theme.x.g, Theme.x.b, a)) is fine.
    static const QRegularExpression function(QStringLiteral(R"re(Qt\.(rgba|hsla|hsva)\s*\(([^)]*)\))re"));
    static const QRegularExpression number(QStringLiteral(R"re(^\s*[-+]?(\d|\.\d))re"));
    for (const QRegularExpressionMatch &m : function.globalMatch(line)) {
        const QStringList channels = m.captured(2).split(u',');
        for (qsizetype i = 0; i < qMin<qsizetype>(3, channels.size()); ++i)
            if (number.match(channels.at(i)).hasMatch())
                return m.captured(0);
    }

    // A named colour given to a colour property ("white" may also be a
    // setting's value, which is not a colour of the view).
    static const QRegularExpression colourProperty(
        QStringLiteral(R"re((^|[{;])\s*((readonly\s+)?property\s+color\s+\w+|[\w.]*[cC]olor)\s*:)re"));
    static const QRegularExpression quoted(QStringLiteral(R"re("([A-Za-z]+)")re"));
    if (colourProperty.match(line).hasMatch()) {
        static const QStringList names = QColor::colorNames();
        for (const QRegularExpressionMatch &m : quoted.globalMatch(line)) {
            const QString name = m.captured(1).toLower();
            if (name != u"transparent" && names.contains(name))
                return m.captured(0);
        }
    }
    return {};
}

// The theme holds the colours; the animated logo keeps its drawing's own.
bool mayHoldColours(const QString &path)
{
    return path.endsWith(u"/widgets/Theme.qml") || path.endsWith(u"/LvLogoAnimation.qml");
}

} // namespace lv::theme_sources

using namespace lv::theme_sources;

class ThemeSourcesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsColourLiterals_data();
    void findsColourLiterals();
    void viewsTakeColoursFromTheTheme();
};

void ThemeSourcesTest::findsColourLiterals_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("literal");

    QTest::newRow("hex rgb") << R"(color: "#4E60FF")" << true;
    QTest::newRow("hex argb") << R"(color: cond ? Theme.text : "#8A000000")" << true;
    QTest::newRow("hex short") << "border.color: '#fff'" << true;
    QTest::newRow("rgba numbers") << "color: Qt.rgba(0, 0, 0, 0.65)" << true;
    QTest::newRow("rgba accent typed again") << "color: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.5)" << true;
    QTest::newRow("rgba white with own alpha") << "color: Qt.rgba(1, 1, 1, glass.highlight)" << true;
    QTest::newRow("rgba second of two") << "color: a ? Qt.rgba(Theme.text.r, Theme.text.g, Theme.text.b, 0.1) : Qt.rgba(1, 1, 1, 0.05)" << true;
    QTest::newRow("hsla numbers") << "color: Qt.hsla(0.5, 1, 0.5, 1)" << true;
    QTest::newRow("named colour") << R"(color: "white")" << true;
    QTest::newRow("named colour of a typed property") << R"(readonly property color ink: "black")" << true;
    QTest::newRow("named colour in a choice") << R"(border.color: focused ? "red" : Theme.faint)" << true;
    QTest::newRow("gradient stop") << R"(GradientStop { position: 0; color: "black" })" << true;

    QTest::newRow("theme role") << "color: Theme.primary" << false;
    QTest::newRow("rgba over a theme colour") << "color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15)" << false;
    QTest::newRow("lighter theme colour") << "color: Qt.lighter(Theme.primary, 1.1)" << false;
    QTest::newRow("transparent") << R"(color: hovered ? Theme.hover : "transparent")" << false;
    QTest::newRow("setting value, not a colour") << R"(model: [["white", "سفید"], ["yellow", "زرد"]])" << false;
    QTest::newRow("comparison with a setting") << R"(return c === "yellow" ? Theme.subtitleYellow : Theme.subtitleWhite)" << false;
    QTest::newRow("fallback of a setting") << R"(const c = page.facade ? page.facade.subtitleColor : "white")" << false;
    QTest::newRow("in a comment") << R"(color: Theme.star // was "#FFC107")" << false;
    QTest::newRow("text with a hash") << R"(text: "#" + number)" << false;
    QTest::newRow("link with slashes") << R"(source: "https://example.com/a" // "#FFFFFF")" << false;
}

void ThemeSourcesTest::findsColourLiterals()
{
    QFETCH(QString, line);
    QFETCH(bool, literal);
    QCOMPARE(!colourLiteralIn(line).isEmpty(), literal);
}

void ThemeSourcesTest::viewsTakeColoursFromTheTheme()
{
    QStringList found;
    int views = 0;
    bool themeSeen = false;
    for (const lv::test::QmlSource &source : lv::test::shippedQmlSources()) {
        const QString &path = source.path;
        if (mayHoldColours(path)) {
            themeSeen = themeSeen || path.endsWith(u"/widgets/Theme.qml");
            continue;
        }
        QVERIFY2(source.read, qPrintable(path));
        ++views;
        const QStringList lines = source.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (const QString literal = colourLiteralIn(lines.at(i)); !literal.isEmpty())
                found << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(literal);
    }
    // The modules' views and the theme were found where the check looks.
    QVERIFY(views > 50);
    QVERIFY(themeSeen);
    // One line each: a long failure message would be cut.
    for (const QString &place : std::as_const(found))
        qWarning().noquote() << "colour literal outside the theme (use a Theme role):" << place;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 colour literals, listed above").arg(found.size())));
}

QTEST_GUILESS_MAIN(ThemeSourcesTest)
#include "tst_app_theme_sources.moc"
