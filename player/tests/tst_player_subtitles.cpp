/*
 * Checks subtitles from raw bytes to shown text: decoding the file, splitting it into timed cues,
 * finding the text for a position, and reading and writing the display style as JSON. Most tests
 * are tables in which a row pairs an input with its exact result, and small helpers build the
 * UTF-16 bytes and cues that the rows need. The Windows-1256 table is compared with the C
 * library's converter, since the decoding rows for that code page rest on it. The tests share no
 * state, so they can run alone or in any order.
 */
#include "subtitle_style.h"
#include "subtitle_track.h"
#include "windows1256.h"
#include "support/metatypes.h"

#include <QTest>

#include <iconv.h>

using namespace lv;
using std::chrono::milliseconds;

namespace {

// Takes a null-terminated UTF-16 literal, so a text with a U+0000 inside would end there.
QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Builds a file image: the byte order mark, then two bytes for each UTF-16 unit. The letter a
// (0x0061) becomes 61 00 in little endian and 00 61 in big endian.
QByteArray utf16Bytes(const QString &text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    // Iterates over units, not characters, so U+1F600 is written as its two surrogates, D83D and
    // DE00.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        const char hi = char(unit >> 8), lo = char(unit & 0xFF);
        bytes.append(littleEndian ? lo : hi);
        bytes.append(littleEndian ? hi : lo);
    }
    return bytes;
}

// Both times are in milliseconds.
SubtitleCue cue(qint64 start, qint64 end, const QString &text)
{
    return {milliseconds(start), milliseconds(end), text};
}

} // namespace

class TestSubtitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windows1256TableMatchesTheSystemCodePage();
    void decode_data();
    void decode();
    void parse_data();
    void parse();
    void textAt_data();
    void textAt();
    void styleFromJson_data();
    void styleFromJson();
    void styleToJson();
    void styleCopyWithClamps();
};

// The table is data carried by hand; glibc's converter is an independent copy of the code page.
void TestSubtitles::windows1256TableMatchesTheSystemCodePage()
{
    // Naming the byte order keeps the converter from writing a mark first, so out[0] and out[1]
    // hold the character itself.
    iconv_t cd = iconv_open("UTF-16LE", "CP1256");
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    if (cd == iconv_t(-1))
        QSKIP("no CP1256 converter in this C library");
    // Only the upper half is in the table; entry 0 stands for byte 0x80. The counter is an int
    // because an 8-bit one could never pass 0xFF and end the loop.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in = char(byte);
        char out[4] = {};
        // iconv moves the pointers and lowers the counts as it converts, so they are set up anew
        // for each byte.
        char *inPtr = &in, *outPtr = out;
        size_t inLeft = 1, outLeft = sizeof out;
        QVERIFY2(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1), qPrintable(QString::number(byte, 16)));
        // The low byte comes first: AC 20 gives 0x20AC for byte 0x80. The uchar casts prevent sign
        // extension, which would fill the upper bits for bytes from 0x80 up.
        const char16_t expected = char16_t(uchar(out[0]) | uchar(out[1]) << 8);
        QCOMPARE(kWindows1256Upper[byte - 0x80], expected);
    }
    iconv_close(cd);
}

// Covers the order of choice: a byte order mark decides first, then valid UTF-8, and bytes that
// are neither are read as Windows-1256.
void TestSubtitles::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    const QString persian = u(u"سلام دنیا ی ک");
    // A character outside the basic plane makes both byte orders carry a surrogate pair.
    const QString withPair = persian + u(u"\U0001F600");
    QTest::newRow("utf-8") << persian.toUtf8() << persian;
    QTest::newRow("utf-8 mark removed") << QByteArray("\xEF\xBB\xBF") + persian.toUtf8() << persian;
    // Unlike the Windows-1256 rows, Unicode input keeps its Arabic letters and is not changed to
    // the Persian forms.
    QTest::newRow("utf-8 keeps arabic yeh and kaf") << u(u"\u064A\u0643").toUtf8() << u(u"\u064A\u0643");
    QTest::newRow("utf-16le") << utf16Bytes(withPair, true) << withPair;
    QTest::newRow("utf-16be") << utf16Bytes(withPair, false) << withPair;
    // The mark and two letters take six bytes; the seventh is half a unit and is ignored.
    QTest::newRow("utf-16le odd byte dropped") << utf16Bytes(QStringLiteral("ab"), true) + 'x' << QStringLiteral("ab");
    QTest::newRow("utf-16be mark only") << QByteArray("\xFE\xFF") << QString();
    // The single unit 0xD83D is half a pair and must come through unchanged, not as a replacement
    // character.
    QTest::newRow("utf-16 keeps a lone surrogate")
        << QByteArray("\xFF\xFE\x3D\xD8", 4) << QString(QChar(char16_t(0xD83D)));
    // 0xED is Arabic yeh and 0xDF Arabic kaf in the code page.
    QTest::newRow("cp1256 persian yeh and kaf")
        << QByteArray("\xE3\xED\xDF \xC7\xD3\xCA") << u(u"\u0645\u06CC\u06A9 \u0627\u0633\u062A");
    QTest::newRow("cp1256 latin stays") << QByteArray("Hi \x80") << u(u"Hi \u20AC");
    // The little-endian mark needs FF FE; a single FF is also invalid UTF-8, so it is read from
    // the code page.
    QTest::newRow("lone ff byte is not a mark") << QByteArray("\xFF") << u(u"\u06D2");
    // C0 AF is a two-byte form of the slash, which UTF-8 forbids. The decoder must reject it and
    // read the whole input as Windows-1256.
    QTest::newRow("overlong utf-8") << QByteArray("A\xC0\xAF") << u(u"A\u06C1\u00AF");
    // The literal is split because B is a hex digit and would otherwise become part of the \x80
    // escape.
    QTest::newRow("stray continuation byte") << QByteArray("A\x80" "B") << u(u"A\u20AC" "B");
    // E2 opens a three-byte sequence, but only one more byte follows, so both bytes are read from
    // the code page.
    QTest::newRow("cut-off sequence at the end") << QByteArray("A\xE2\x82") << u(u"A\u00E2\u201A");
    // These bytes would encode U+D800, which is not allowed in UTF-8, so three separate code page
    // characters come out.
    QTest::newRow("utf-8 encoded surrogate") << QByteArray("\xED\xA0\x80") << u(u"\u06CC\u00A0\u20AC");
}

void TestSubtitles::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(SubtitleTrack::decode(bytes), text);
}

void TestSubtitles::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<SubtitleCue>>("cues");

    QTest::newRow("subrip")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,500\nFirst line\nSecond line\n\n"
                      "2\n00:00:03,000 --> 00:00:04,000\nNext\n")
        << QList<SubtitleCue>{cue(1000, 2500, "First line\nSecond line"), cue(3000, 4000, "Next")};
    // The fraction is a decimal part, not a count of milliseconds: 02,5 means 2500 ms and 3.05
    // means 3050 ms. So 1:2:3.05 is 3600000 + 120000 + 3050 = 3723050.
    QTest::newRow("short fraction and one-digit fields")
        << QByteArray("00:01:02,5 --> 00:01:03,250\nA\n\n1:2:3.05 --> 1:2:4.5\nB")
        << QList<SubtitleCue>{cue(62500, 63250, "A"), cue(3723050, 3724500, "B")};
    // Hours may be left out, so 01:02.000 is 62000 ms. The header block and the cue id give no
    // text, and the settings after the end time are ignored.
    QTest::newRow("webvtt header, cue id and settings")
        << QByteArray("WEBVTT\nKind: captions\n\nintro\n01:02.000 --> 01:04.000 align:start position:10%\nHello\n")
        << QList<SubtitleCue>{cue(62000, 64000, "Hello")};
    // Tags and brace codes go first, then the lines are trimmed; the line that held only tags
    // vanishes instead of leaving a blank one.
    QTest::newRow("markup removed")
        << QByteArray("00:00:01,000 --> 00:00:02,000\n{\\an8}<i>Top</i> <font color=\"#fff\">line</font>\n<b></b>\n  end  ")
        << QList<SubtitleCue>{cue(1000, 2000, "Top line\nend")};
    QTest::newRow("a block of markup alone is skipped")
        << QByteArray("00:00:01,000 --> 00:00:02,000\n{\\an8}\n\n00:00:03,000 --> 00:00:04,000\nkept")
        << QList<SubtitleCue>{cue(3000, 4000, "kept")};
    // Mixes CRLF with lone CR, and separates the blocks by a line holding only spaces and a tab.
    QTest::newRow("windows line endings and blank lines with spaces")
        << QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n \t \r\n2\r00:00:03,000 --> 00:00:04,000\rB\r\n")
        << QList<SubtitleCue>{cue(1000, 2000, "A"), cue(3000, 4000, "B")};
    // A block with a bad timing line is dropped on its own; the good block after it must still be
    // read.
    QTest::newRow("bad timings skipped")
        << QByteArray("00:00:01 --> 00:00:02\nno fraction\n\n00:00:01,000 -> 00:00:02,000\none-dash arrow\n\n"
                      "00:00:05,000 --> 00:00:06,000\ngood")
        << QList<SubtitleCue>{cue(5000, 6000, "good")};
    // The first block ends at the blank line, so it must not take the next timing line as its
    // text.
    QTest::newRow("timing line without text skipped")
        << QByteArray("00:00:01,000 --> 00:00:02,000\n\n00:00:03,000 --> 00:00:04,000\nB")
        << QList<SubtitleCue>{cue(3000, 4000, "B")};
    QTest::newRow("sorted by start")
        << QByteArray("00:00:09,000 --> 00:00:10,000\nlate\n\n00:00:01,000 --> 00:00:02,000\nearly")
        << QList<SubtitleCue>{cue(1000, 2000, "early"), cue(9000, 10000, "late")};
    QTest::newRow("cp1256 file")
        << QByteArray("1\n00:00:01,000 --> 00:00:02,000\n\xE3\xED\xDF\n")
        << QList<SubtitleCue>{cue(1000, 2000, u(u"\u0645\u06CC\u06A9"))};
    // The mark has to be gone before the timing line is matched. The literal is split since the
    // zeros would extend the \xBF escape.
    QTest::newRow("utf-8 mark before the index")
        << QByteArray("\xEF\xBB\xBF" "00:00:01,000 --> 00:00:02,000\nA")
        << QList<SubtitleCue>{cue(1000, 2000, "A")};
    // The length is given because the bytes start with a zero, at which the constructor would
    // otherwise stop.
    QTest::newRow("nothing readable") << QByteArray("\x00\x01 garbage", 10) << QList<SubtitleCue>{};
}

void TestSubtitles::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<SubtitleCue>, cues);
    QCOMPARE(SubtitleTrack::parse(bytes).cues(), cues);
}

// A cue is shown from its start up to, but not including, its end. No value means that nothing is
// due.
void TestSubtitles::textAt_data()
{
    QTest::addColumn<QList<SubtitleCue>>("cues");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<std::optional<QString>>("text");

    // A and B overlap; L runs under D to G but lies more than three cues back from G.
    const QList<SubtitleCue> track{cue(1000, 3000, "A"),     cue(2000, 4000, "B"),
                                   cue(5000, 6000, "C"),     cue(10000, 20000, "L"),
                                   cue(11000, 11100, "D"),   cue(12000, 12100, "E"),
                                   cue(13000, 13100, "F"),   cue(14000, 14100, "G")};
    const std::optional<QString> none;
    QTest::newRow("before the first cue") << track << qint64(999) << none;
    QTest::newRow("at a start") << track << qint64(1000) << std::optional<QString>("A");
    // 2500 lies in both A (1000 to 3000) and B (2000 to 4000), so the texts are joined by a line
    // break.
    QTest::newRow("overlap in start order") << track << qint64(2500) << std::optional<QString>("A\nB");
    QTest::newRow("at an end") << track << qint64(3000) << std::optional<QString>("B");
    QTest::newRow("in a gap") << track << qint64(4500) << none;
    // Counting from 0, F is cue 6 and L is cue 3, just within the three cues looked back.
    QTest::newRow("long cue three back") << track << qint64(13050) << std::optional<QString>("L\nF");
    // G is cue 7, so the look back ends at D, cue 4, and misses L although it runs until 20000.
    QTest::newRow("long cue four back is not shown") << track << qint64(14050) << std::optional<QString>("G");
    // G is still the latest cue to have started, so L is out of reach here too and nothing is
    // shown.
    QTest::newRow("after the last end, long cue running") << track << qint64(15000) << none;
    QTest::newRow("empty track") << QList<SubtitleCue>{} << qint64(1000) << none;
}

void TestSubtitles::textAt()
{
    QFETCH(QList<SubtitleCue>, cues);
    QFETCH(qint64, position);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(SubtitleTrack(cues).textAt(milliseconds(position)), text);
}

// A missing key takes its default: size 22, color 0xFFFFFFFF, shadow, bottom 0.06 and no delay.
void TestSubtitles::styleFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<double>("size");
    QTest::addColumn<quint32>("color");
    QTest::addColumn<SubtitleBackground>("background");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<qint64>("delay");

    const auto shadow = SubtitleBackground::Shadow;
    // 4278190080 is 0xFF000000, which is too large for a signed 32-bit integer, so the color has
    // to be read through a wider type.
    QTest::newRow("all keys") << R"({"size":30.5,"color":4278190080,"background":"box","bottom":0.2,"delay":250})"
                              << 30.5 << 0xFF000000u << SubtitleBackground::Box << 0.2 << qint64(250);
    QTest::newRow("empty object") << "{}" << 22.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    // Sizes are limited to 14 through 36 while reading, so 50 becomes 36.
    QTest::newRow("size above the range") << R"({"size":50})" << 36.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    QTest::newRow("size below the range") << R"({"size":3})" << 14.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    // Only copyWith() limits the bottom margin; reading keeps 0.9 as stored.
    QTest::newRow("bottom not limited when read") << R"({"bottom":0.9})" << 22.0 << 0xFFFFFFFFu << shadow << 0.9 << qint64(0);
    // An unknown name affects the background alone; the size of 20 next to it still counts.
    QTest::newRow("unknown background") << R"({"background":"glow","size":20})" << 20.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    QTest::newRow("background not a text") << R"({"background":2})" << 22.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    QTest::newRow("none background") << R"({"background":"none"})" << 22.0 << 0xFFFFFFFFu << SubtitleBackground::None << 0.06 << qint64(0);
    QTest::newRow("negative delay") << R"({"delay":-1500})" << 22.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(-1500);
    QTest::newRow("not json") << "size=30" << 22.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    QTest::newRow("not an object") << "[30]" << 22.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    // A wrong type in a number field discards the whole object, so the valid box background and
    // delay are lost as well.
    QTest::newRow("text size gives the default style")
        << R"({"size":"30","background":"box","delay":100})" << 22.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
    // Null is not the same as a missing key: it also discards the object, including the valid size
    // of 30.
    QTest::newRow("null delay gives the default style")
        << R"({"delay":null,"size":30})" << 22.0 << 0xFFFFFFFFu << shadow << 0.06 << qint64(0);
}

void TestSubtitles::styleFromJson()
{
    QFETCH(QString, json);
    QFETCH(double, size);
    QFETCH(quint32, color);
    QFETCH(SubtitleBackground, background);
    QFETCH(double, bottom);
    QFETCH(qint64, delay);
    const SubtitleStyle style = SubtitleStyle::fromJson(json);
    QCOMPARE(style.size, size);
    QCOMPARE(style.color, color);
    QCOMPARE(style.background, background);
    QCOMPARE(style.bottom, bottom);
    QCOMPARE(style.delay.count(), delay);
}

// Compares the exact text, so key order and number format matter: a whole size is written as 22.0,
// and the color as an unsigned decimal.
void TestSubtitles::styleToJson()
{
    QCOMPARE(SubtitleStyle{}.toJson(),
             QStringLiteral(R"({"size":22.0,"color":4294967295,"background":"shadow","bottom":0.06,"delay":0})"));
    const SubtitleStyle style{30.5, 0x80FF0000u, SubtitleBackground::Box, 0.25, milliseconds(-1500)};
    QCOMPARE(style.toJson(),
             QStringLiteral(R"({"size":30.5,"color":2164195328,"background":"box","bottom":0.25,"delay":-1500})"));
    // The round trip holds because 30.5 is within the size limits; a size outside them would come
    // back changed.
    QCOMPARE(SubtitleStyle::fromJson(style.toJson()), style);
}

void TestSubtitles::styleCopyWithClamps()
{
    // Building a style directly applies no limits, so 50 and 0.9 stay in place until copyWith()
    // runs.
    const SubtitleStyle wide{50.0, 0x11223344u, SubtitleBackground::None, 0.9, milliseconds(10)};
    // Only the delay is passed: the other fields carry over, with size cut to 36 and bottom to
    // 0.3. The delay itself has no such limit at -90 s.
    const SubtitleStyle copy = wide.copyWith(milliseconds(-90000));
    QCOMPARE(copy.size, 36.0);
    QCOMPARE(copy.bottom, 0.3);
    QCOMPARE(copy.color, 0x11223344u);
    QCOMPARE(copy.background, SubtitleBackground::None);
    QCOMPARE(copy.delay, milliseconds(-90000));
    // The lower limits: bottom -0.5 rises to 0 and size 10 to 14. The outer parentheses keep the
    // commas inside the braces from splitting the macro's arguments.
    QCOMPARE((SubtitleStyle{10.0, 0, SubtitleBackground::Box, -0.5, {}}.copyWith({})).bottom, 0.0);
    QCOMPARE((SubtitleStyle{10.0, 0, SubtitleBackground::Box, -0.5, {}}.copyWith({})).size, 14.0);
}

QTEST_GUILESS_MAIN(TestSubtitles)
#include "tst_player_subtitles.moc"
