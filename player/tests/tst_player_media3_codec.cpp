/*
 * Checks a binary message codec from both sides, holding values against hand-written hex bytes and
 * against their own encode and decode round trip. Rows travel as ChannelValue or QByteArray
 * through the encode and decode helpers, which share the one Media3MessageCodec instance. A value
 * is a type byte followed by its payload, and a message is its own type byte followed by a list of
 * its fields in fixed order. Further tables cover size prefixes, malformed input, equality with
 * hashing, text output and the success or error envelopes built on top of the same codec.
 */
#include "android/media3_codec.h"
#include "android/media3_messages.h"
#include "android/standard_method_codec.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace lv;

// QTest keeps column values in QVariant, so ChannelValue has to be known as a metatype before
// addColumn and QFETCH can use it. The macro must stand outside any namespace, hence the qualified
// name.
Q_DECLARE_METATYPE(lv::ChannelValue)

namespace {

// NaN is unequal to itself under the built-in ==, so rows using it pass only because ChannelValue
// compares reals by its own rule.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Spaces serve only to group bytes in the rows and are dropped before parsing. Each byte needs
// both digits, so write 07 and not 7.
QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

QByteArray encode(const ChannelValue &value)
{
    return Media3MessageCodec::instance().encodeMessage(value);
}

std::optional<ChannelValue> decode(const QByteArray &bytes, QString *error = nullptr)
{
    return Media3MessageCodec::instance().decodeMessage(bytes, error);
}

// Leaves downloadId, audioUrl and subtitle unset, so the golden bytes and the text form both show
// absent fields between present ones. The title is four letters outside ASCII that take eight
// UTF-8 bytes, which proves that a text size counts bytes and not characters. Changing a value
// here means changing those expected rows as well.
MediaSourceMessage source()
{
    MediaSourceMessage m;
    m.url = QStringLiteral("https://a/b.mp4");
    m.startMs = 1999;
    m.title = QStringLiteral("فیلم");
    return m;
}

// Sets errorCode and httpStatus but neither errorMessage nor cueText, so absent fields sit between
// and after present ones. The numbers are chosen to fill more than one byte and so expose the byte
// order: 1500 is 0x05dc and appears as dc 05.
PlayerStateMessage refusedState()
{
    PlayerStateMessage m;
    m.playerId = 3;
    m.positionMs = 1500;
    m.durationMs = 20000;
    m.bufferedMs = 6000;
    m.playing = true;
    m.videoWidth = 1280;
    m.videoHeight = 720;
    m.errorCode = QStringLiteral("E");
    m.httpStatus = 403;
    return m;
}

} // namespace

// QTest runs each private slot as a test and first calls the slot of the same name ending in _data
// to fill its table. A new test therefore needs the matching pair of names, and its QFETCH names
// and types must agree with the addColumn calls.
class TestMedia3Codec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goldenBytes_data();
    void goldenBytes();
    void roundTrip_data();
    void roundTrip();
    void sizePrefixes_data();
    void sizePrefixes();
    void standardValues_data();
    void standardValues();
    void malformed_data();
    void malformed();
    void equalityAndHash_data();
    void equalityAndHash();
    void textForm_data();
    void textForm();
    void envelopes_data();
    void envelopes();
};

void TestMedia3Codec::goldenBytes_data()
{
    QTest::addColumn<ChannelValue>("value");
    QTest::addColumn<QByteArray>("bytes");

    // 81 is the message type, 0c starts a list and 06 is the number of fields. The url has 15
    // characters, hence 0f, and 1999 is 0x07cf, stored low byte first. An absent field still takes
    // one 00 byte, because fields are known by position alone.
    QTest::newRow("media source") << ChannelValue(source())
                                  << hex("81 0c 06"
                                         " 07 0f 68747470733a2f2f612f622e6d7034" // url
                                         " 00 00"                                // downloadId, audioUrl
                                         " 04 cf07000000000000"                  // startMs 1999 as type 4
                                         " 07 08 d981db8cd984d985"               // title, UTF-8
                                         " 00");                                 // subtitle
    // The 0d counts 13 fields. Booleans have no payload: the type byte 01 is true and 02 is false.
    QTest::newRow("player state") << ChannelValue(refusedState())
                                  << hex("82 0c 0d"
                                         " 04 0300000000000000 04 dc05000000000000 04 204e000000000000"
                                         " 04 7017000000000000"
                                         " 01 02 02"                                  // playing, buffering, ended
                                         " 04 0005000000000000 04 d002000000000000"   // width, height
                                         " 07 01 45 00 04 9301000000000000 00");      // code, message, status, cue
    // A real starts at a multiple of 8 from the start of the message.
    ExportProgressMessage progress;
    progress.id = QStringLiteral("a");
    progress.percent = 0.5;
    // Seven bytes come before the real's payload (89 0c 02 07 01 61 06), so a single 00 pads it to
    // offset 8.
    QTest::newRow("real aligned") << ChannelValue(progress) << hex("89 0c 02 07 01 61 06 00 000000000000e03f");
    QTest::newRow("small integer is 64-bit") << ChannelValue(1) << hex("04 0100000000000000");
    QTest::newRow("negative integer") << ChannelValue(-2) << hex("04 feffffffffffffff");
    // At the top level none encodes to zero bytes, and zero bytes decode back to none, not to an
    // error. Inside a list it must be written as 00, since the list's count promises an element.
    QTest::newRow("none is no message") << ChannelValue() << QByteArray();
    QTest::newRow("none inside a list") << ChannelValue(ChannelList{ChannelValue()}) << hex("0c 01 00");
}

void TestMedia3Codec::goldenBytes()
{
    QFETCH(ChannelValue, value);
    QFETCH(QByteArray, bytes);
    // Comparing hex text makes a failure show the differing bytes in readable form.
    QCOMPARE(encode(value).toHex(' '), bytes.toHex(' '));
    QString error;
    // Decodes the expected bytes and not the encoder's output, so a mistake shared by both
    // directions cannot cancel itself out.
    const std::optional<ChannelValue> decoded = decode(bytes, &error);
    QVERIFY2(decoded, qPrintable(error));
    QVERIFY(*decoded == value);
}

void TestMedia3Codec::roundTrip_data()
{
    QTest::addColumn<ChannelValue>("value");

    QTest::newRow("source, optionals absent") << ChannelValue(MediaSourceMessage());
    MediaSourceMessage fullSource = source();
    fullSource.downloadId = QStringLiteral("42");
    fullSource.audioUrl = QStringLiteral("https://a/audio.m4a");
    fullSource.subtitle = QStringLiteral("S2 E5");
    QTest::newRow("source, optionals present") << ChannelValue(fullSource);

    PlayerStateMessage plainState;
    // The largest and smallest 64-bit integers show that no field passes through a narrower or
    // unsigned type.
    plainState.playerId = std::numeric_limits<qint64>::max();
    plainState.positionMs = std::numeric_limits<qint64>::min();
    QTest::newRow("state, optionals absent, integer limits") << ChannelValue(plainState);
    PlayerStateMessage fullState = refusedState();
    fullState.errorMessage = QStringLiteral("Response code: 403");
    fullState.cueText = QStringLiteral("سلام\nدنیا");
    QTest::newRow("state, optionals present") << ChannelValue(fullState);

    TextTrackMessage text;
    text.id = QStringLiteral("3");
    QTest::newRow("text track, absent") << ChannelValue(text);
    text.language = QStringLiteral("fa");
    text.label = QStringLiteral("فارسی");
    text.selected = true;
    QTest::newRow("text track, present") << ChannelValue(text);

    PickedFileMessage picked;
    picked.path = QStringLiteral("/sdcard/a.srt");
    picked.name = QStringLiteral("a.srt");
    QTest::newRow("picked file") << ChannelValue(picked);

    NetworkStateMessage network;
    network.connected = true;
    QTest::newRow("network state") << ChannelValue(network);

    AudioTrackMessage audio;
    audio.id = QStringLiteral("a1");
    QTest::newRow("audio track, absent") << ChannelValue(audio);
    audio.language = QStringLiteral("en");
    audio.label = QStringLiteral("English");
    QTest::newRow("audio track, present") << ChannelValue(audio);

    DownloadStateMessage download;
    download.id = QStringLiteral("d");
    download.state = QStringLiteral("downloading");
    download.bytes = 5;
    download.percent = kNaN;
    QTest::newRow("download state, absent, NaN") << ChannelValue(download);
    download.totalBytes = 10;
    // Equality treats both zeros as the same, so that check alone would not notice a lost sign;
    // roundTrip also compares text and encoded bytes.
    download.percent = -0.0;
    download.stopReason = 2;
    download.waiting = QStringLiteral("wifi");
    QTest::newRow("download state, present, -0") << ChannelValue(download);

    DownloadStorageMessage storage;
    storage.directory = QStringLiteral("/data");
    storage.location = QStringLiteral("internal");
    storage.usedBytes = 1;
    storage.freeBytes = 2;
    storage.totalBytes = 3;
    storage.internalFreeBytes = 4;
    storage.internalTotalBytes = 5;
    QTest::newRow("download storage, absent") << ChannelValue(storage);
    storage.available = true;
    storage.cardFreeBytes = 6;
    // Zero is a real value here and must not come back as absent.
    storage.cardTotalBytes = 0;
    QTest::newRow("download storage, present") << ChannelValue(storage);

    ExportProgressMessage progress;
    progress.id = QStringLiteral("e");
    progress.percent = 0.0;
    QTest::newRow("export progress, +0") << ChannelValue(progress);

    StorageMoveMessage move;
    move.percent = kNaN;
    QTest::newRow("storage move, NaN") << ChannelValue(move);
    move.percent = 99.5;
    QTest::newRow("storage move") << ChannelValue(move);

    // Messages inside standard values, as the host API sends them.
    QTest::newRow("in a list after an odd offset")
        << ChannelValue(ChannelList{true, qint64(7), ChannelValue(move), ChannelValue(fullSource)});
}

void TestMedia3Codec::roundTrip()
{
    QFETCH(ChannelValue, value);
    QString error;
    const std::optional<ChannelValue> decoded = decode(encode(value), &error);
    QVERIFY2(decoded, qPrintable(error));
    QVERIFY(*decoded == value);
    // Equal values must hash alike, or a hash container would miss a decoded copy of its key.
    QCOMPARE(qHash(*decoded), qHash(value));
    QCOMPARE(channelValueText(*decoded), channelValueText(value));
    // The same message encodes to the same bytes again.
    QCOMPARE(encode(*decoded), encode(value));
}

// A size up to 253 is its own prefix byte, because 254 and 255 mark the longer forms. The rows sit
// on both sides of each switch: 65535 still fits two bytes as ff ff, while 65536 needs four,
// written low byte first as 00 00 01 00.
void TestMedia3Codec::sizePrefixes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("prefix");
    QTest::newRow("253: one byte") << 253 << hex("fd");
    QTest::newRow("254: 254 and two bytes") << 254 << hex("fe fe00");
    QTest::newRow("65535: 254 and two bytes") << 65535 << hex("fe ffff");
    QTest::newRow("65536: 255 and four bytes") << 65536 << hex("ff 00000100");
}

void TestMedia3Codec::sizePrefixes()
{
    QFETCH(int, size);
    QFETCH(QByteArray, prefix);

    const QString text(size, QLatin1Char('a'));
    const QByteArray textBytes = encode(text);
    QCOMPARE(textBytes.left(1 + prefix.size()).toHex(' '), (hex("07") + prefix).toHex(' '));
    // Every letter is ASCII and takes one byte, so the size in characters equals the size in
    // bytes. For 254 the total is 1 + 3 + 254 = 258.
    QCOMPARE(textBytes.size(), 1 + prefix.size() + size);
    QVERIFY(decode(textBytes) == ChannelValue(text));

    // The parentheses select the constructor that repeats one element; false keeps each element to
    // a single byte.
    const ChannelValue list(ChannelList(size, ChannelValue(false)));
    const QByteArray listBytes = encode(list);
    QCOMPARE(listBytes.left(1 + prefix.size()).toHex(' '), (hex("0c") + prefix).toHex(' '));
    // An empty optional is unequal to any value, so a failed decode fails this comparison too.
    QVERIFY(decode(listBytes) == list);

    // A typed list's elements are aligned after the prefix.
    const ChannelValue reals(QList<double>(size, 0.25));
    const QByteArray realBytes = encode(reals);
    // The prefix takes 1, 3 or 5 bytes, so with the type byte 2, 4 or 6 are used and 6, 4 or 2
    // bytes of padding follow. The total is the same formula in each row.
    QCOMPARE(realBytes.size(), 8 + size * 8); // type byte, prefix and padding fill the first 8
    QVERIFY(decode(realBytes) == reals);
}

// Bytes come first here because they are the input. They include forms the decoder accepts but the
// encoder does not produce, such as the 32-bit integer.
void TestMedia3Codec::standardValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ChannelValue>("value");

    QTest::newRow("true") << hex("01") << ChannelValue(true);
    QTest::newRow("false") << hex("02") << ChannelValue(false);
    // The sign must be extended when widening: fe ff ff ff is -2, not 4294967294.
    QTest::newRow("int32 reads as integer") << hex("03 feffffff") << ChannelValue(-2);
    QTest::newRow("real") << hex("06 00000000000000 000000000000f03f") << ChannelValue(1.0);
    QTest::newRow("empty text") << hex("07 00") << ChannelValue(QString());
    QTest::newRow("bytes") << hex("08 03 010203") << ChannelValue(QByteArray("\x01\x02\x03"));
    // Padding follows the element size. Four-byte elements start at offset 4 after two zero bytes,
    // while the eight-byte lists below need six to reach offset 8.
    QTest::newRow("int32 list") << hex("09 02 0000 01000000 ffffffff") << ChannelValue(QList<qint32>{1, -1});
    QTest::newRow("int64 list") << hex("0a 01 000000000000 0500000000000000") << ChannelValue(QList<qint64>{5});
    QTest::newRow("float32 list") << hex("0e 01 0000 0000803f") << ChannelValue(QList<float>{1.0f});
    QTest::newRow("float64 list") << hex("0b 01 000000000000 000000000000f0bf") << ChannelValue(QList<double>{-1.0});
    // The size 02 counts pairs, and each key is directly followed by its value. Keys carry their
    // own type byte, so text and integers can mix, and the second value is none.
    QTest::newRow("map with any keys")
        << hex("0d 02 07 01 6b 04 0100000000000000 04 0200000000000000 00")
        << ChannelValue(ChannelMap{{QStringLiteral("k"), 1}, {2, ChannelValue()}});
    QTest::newRow("nested lists") << hex("0c 02 0c 00 0c 01 07 01 78")
                                  << ChannelValue(ChannelList{ChannelList{}, ChannelList{QStringLiteral("x")}});
}

void TestMedia3Codec::standardValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ChannelValue, value);
    QString error;
    const std::optional<ChannelValue> decoded = decode(bytes, &error);
    QVERIFY2(decoded, qPrintable(error));
    QVERIFY2(*decoded == value, qPrintable(channelValueText(*decoded)));
    // Compares values and not bytes, because a 32-bit integer is encoded again as the 64-bit type
    // 4.
    QVERIFY(decode(encode(value)) == value);
}

void TestMedia3Codec::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // a part of the error text

    QTest::newRow("truncated integer") << hex("04 0100") << "ends";
    QTest::newRow("text longer than the message") << hex("07 05 6162") << "ends";
    // The prefix claims 4294967295 elements with a single byte left. Decoding has to end in an
    // error and not in an attempt to build such a list.
    QTest::newRow("list size beyond the rest") << hex("0c ff ffffffff 00") << "ends inside a list";
    // Two 64-bit elements need 16 bytes after the padding, but only 8 are there.
    QTest::newRow("typed list beyond the rest") << hex("0a 02 000000000000 0100000000000000") << "ends inside";
    QTest::newRow("unknown type") << hex("99") << "unknown type byte 153";
    QTest::newRow("large integer type") << hex("05 01 31") << "unknown type byte 5";
    // The first 00 is a complete none, so the leftover byte alone makes the input invalid.
    QTest::newRow("bytes after the value") << hex("00 00") << "after its value";
    QTest::newRow("message without a list") << hex("85 07 01 61") << "expected a list of fields";
    // The list ends after the path, and a field past its end is reported just like one sent as
    // none.
    QTest::newRow("required field absent") << hex("84 0c 01 07 01 61")
                                           << "PickedFileMessage.name: expected text, got none.";
    QTest::newRow("required field none") << hex("85 0c 01 00") << "NetworkStateMessage.connected: expected bool, got none.";
    QTest::newRow("integer where text")
        << hex("81 0c 04 04 0100000000000000 00 00 04 0000000000000000")
        << "MediaSourceMessage.url: expected text, got integer.";
    // Eight bytes precede the real's payload, so it needs no padding and the wrong field type is
    // the only thing to report.
    QTest::newRow("real where integer") << hex("81 0c 04 07 00 00 00 06 000000000000f03f")
                                        << "MediaSourceMessage.startMs: expected integer, got real.";
    // An integer is not widened to a real, even where the value would fit exactly.
    QTest::newRow("integer where real") << hex("8a 0c 01 04 0100000000000000")
                                        << "StorageMoveMessage.percent: expected real, got integer.";
    // The empty error text marks a row that must decode. It shows that this hand-written layout is
    // accepted, so the row before it fails for its field type alone.
    QTest::newRow("control: a well-formed real") << hex("8a 0c 01 06 00000000 000000000000f03f") << QString();
    // One hundred lists, each holding the next, with none in the innermost. The bytes are
    // otherwise well formed, so only the nesting limit, which must lie below 100, can refuse them.
    QByteArray deep;
    for (int i = 0; i < 100; ++i)
        deep += hex("0c 01");
    deep += hex("00");
    QTest::newRow("nested too deep") << deep << "deeper";
}

void TestMedia3Codec::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QString got;
    const std::optional<ChannelValue> decoded = decode(bytes, &got);
    // An empty string is contained in any text, so the control row needs its own branch; the check
    // at the end would prove nothing for it.
    if (error.isEmpty()) {
        QVERIFY2(decoded, qPrintable(got));
        return;
    }
    QVERIFY(!decoded);
    QVERIFY2(got.contains(error), qPrintable(got));
}

void TestMedia3Codec::equalityAndHash_data()
{
    QTest::addColumn<ChannelValue>("a");
    QTest::addColumn<ChannelValue>("b");
    QTest::addColumn<bool>("equal");

    StorageMoveMessage nanA, nanB, plusZero, minusZero, one;
    nanA.percent = kNaN;
    // Negating flips the sign bit, so the two NaNs differ in their bits and still have to be equal
    // and hash alike.
    nanB.percent = -kNaN;
    plusZero.percent = 0.0;
    minusZero.percent = -0.0;
    one.percent = 1.0;
    QTest::newRow("NaN equals NaN") << ChannelValue(nanA) << ChannelValue(nanB) << true;
    QTest::newRow("+0 equals -0") << ChannelValue(plusZero) << ChannelValue(minusZero) << true;
    QTest::newRow("different real") << ChannelValue(plusZero) << ChannelValue(one) << false;

    TextTrackMessage text;
    text.id = QStringLiteral("1");
    AudioTrackMessage audio;
    audio.id = QStringLiteral("1");
    // Both messages have the same id and no other field set, so only their class tells them apart.
    QTest::newRow("same fields, other class") << ChannelValue(text) << ChannelValue(audio) << false;

    TextTrackMessage labelled = text;
    // A null QString assigned to the field still makes it present, so it counts as empty text and
    // not as absent.
    labelled.label = QString();
    QTest::newRow("absent against empty text") << ChannelValue(text) << ChannelValue(labelled) << false;

    // Insertion order must affect neither equality nor the hash. The NaN value checks that maps
    // compare their contents by the same rule as single reals.
    QTest::newRow("maps in another order")
        << ChannelValue(ChannelMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), kNaN}})
        << ChannelValue(ChannelMap{{QStringLiteral("b"), kNaN}, {QStringLiteral("a"), 1}}) << true;
    QTest::newRow("lists in another order") << ChannelValue(ChannelList{1, 2}) << ChannelValue(ChannelList{2, 1})
                                            << false;
    QTest::newRow("integer against real") << ChannelValue(1) << ChannelValue(1.0) << false;
    // Typed lists follow the same rule for NaN and signed zero; comparing the elements with the
    // built-in == would give false.
    QTest::newRow("float list NaN") << ChannelValue(QList<double>{kNaN, -0.0}) << ChannelValue(QList<double>{kNaN, 0.0})
                                    << true;
}

void TestMedia3Codec::equalityAndHash()
{
    QFETCH(ChannelValue, a);
    QFETCH(ChannelValue, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    // Unequal values may share a hash, so hashes are compared only for equal pairs.
    if (equal)
        QCOMPARE(qHash(a), qHash(b));
}

void TestMedia3Codec::textForm_data()
{
    QTest::addColumn<ChannelValue>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("media source") << ChannelValue(source())
                                  << "MediaSourceMessage(url: https://a/b.mp4, downloadId: null, audioUrl: null, "
                                     "startMs: 1999, title: فیلم, subtitle: null)";
    NetworkStateMessage network;
    QTest::newRow("bool") << ChannelValue(network) << "NetworkStateMessage(connected: false)";
    StorageMoveMessage move;
    move.percent = 1;
    QTest::newRow("whole real") << ChannelValue(move) << "StorageMoveMessage(percent: 1.0)";
    move.percent = kNaN;
    QTest::newRow("NaN") << ChannelValue(move) << "StorageMoveMessage(percent: NaN)";
    // Expects the shortest digits that read back as the same double, not the longer exact
    // expansion of 0.1.
    move.percent = 0.1;
    QTest::newRow("shortest real") << ChannelValue(move) << "StorageMoveMessage(percent: 0.1)";
}

void TestMedia3Codec::textForm()
{
    QFETCH(ChannelValue, value);
    QFETCH(QString, text);
    // message() is dereferenced unchecked, so every row of this table must hold a message and not
    // a plain value.
    QCOMPARE(value.message()->toString(), text);
}

void TestMedia3Codec::envelopes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<ChannelValue>("value");   // of a success
    QTest::addColumn<QString>("code");         // of an error; empty for a success

    // The envelope codec is given the message codec, which lets a success carry a message such as
    // the player state.
    const StandardMethodCodec codec(Media3MessageCodec::instance());
    QTest::newRow("success") << codec.encodeSuccessEnvelope(ChannelValue(refusedState())) << true
                             << ChannelValue(refusedState()) << QString();
    // The first 00 marks success and the second is the none it carries, so a result of none still
    // takes two bytes.
    QTest::newRow("success of none") << hex("00 00") << true << ChannelValue() << QString();
    QTest::newRow("error") << codec.encodeErrorEnvelope(QStringLiteral("E1"), QStringLiteral("m"), 5) << true
                           << ChannelValue() << "E1";
    // After the marker 01 come code, message and details, here "E" and two nones. The text that
    // follows is a fourth value, which the decoder must tolerate.
    QTest::newRow("error with a stack trace") << hex("01 07 01 45 00 00 07 01 74") << true << ChannelValue() << "E";
    // Message and details may be none, but the code may not, so this envelope is refused.
    QTest::newRow("error without a code") << hex("01 00 00 00") << false << ChannelValue() << QString();
    QTest::newRow("neither 0 nor 1") << hex("02 00") << false << ChannelValue() << QString();
    // Zero bytes stand for none in the message codec, but an envelope needs at least its marker
    // byte.
    QTest::newRow("empty") << QByteArray() << false << ChannelValue() << QString();
}

void TestMedia3Codec::envelopes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(ChannelValue, value);
    QFETCH(QString, code);
    const StandardMethodCodec codec(Media3MessageCodec::instance());
    QString error;
    const auto envelope = codec.decodeEnvelope(bytes, &error);
    // Must come before the envelope is read: QCOMPARE leaves the function on a mismatch, so the
    // code below does not dereference an empty optional.
    QCOMPARE(envelope.has_value(), valid);
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    // The code column decides which alternative is expected. If the envelope holds the other one,
    // std::get throws and the row fails. For an error only the code is compared, not its message
    // or details.
    if (code.isEmpty()) {
        QVERIFY(std::get<ChannelValue>(*envelope) == value);
    } else {
        const PlatformError &failure = std::get<PlatformError>(*envelope);
        QCOMPARE(failure.code, code);
    }
}

// Provides a main with a QCoreApplication and no GUI, so the tests need no display. The moc
// include after it is required because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMedia3Codec)
#include "tst_player_media3_codec.moc"
