/*
 * Runs the test media service and checks what it serves: parsed byte ranges, ranged responses,
 * injected faults and subtitle files. One rig is built before the first test and shared by the
 * later ones, together with an in-memory copy of the sample clip that served bodies are compared
 * with. The network tests start a request through one helper, wait for the reply to finish, and
 * only then read status, headers and body. The range parser is also called directly, without a
 * request.
 */
#include "media_files.h"
#include "subtitle_track.h"
#include "support/media_rig.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTest>

using namespace lv;
using lv::testservice::ByteRange;
using lv::testservice::MediaFault;

// The media the engine tests play: byte ranges and the fault switches, over HTTPS.
class TestMediaService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls a _data slot first to fill the table, then runs the slot of the same name once
    // for each row.
    void byteRange_data();
    void byteRange();
    void servesRanges_data();
    void servesRanges();
    void faultStatuses_data();
    void faultStatuses();
    void subtitleFilesInEveryEncoding_data();
    void subtitleFilesInEveryEncoding();

private:
    // Returns as soon as the request is started, so the caller must wait for isFinished() before
    // reading. An empty range sends no Range header.
    QNetworkReply *get(const QUrl &url, const QByteArray &range = {});

    std::unique_ptr<test::MediaRig> m_rig;
    QNetworkAccessManager m_network;
    // The bytes behind m_rig->clip360, used for both the expected bodies and the total size in
    // Content-Range.
    QByteArray m_clip;
};

// A failed check here makes Qt Test leave out the tests, so they can rely on the rig and on m_clip
// being filled.
void TestMediaService::initTestCase()
{
    m_rig = std::make_unique<test::MediaRig>();
    QFile file(m_rig->samples->clip360());
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_clip = file.readAll();
}

QNetworkReply *TestMediaService::get(const QUrl &url, const QByteArray &range)
{
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The test authority is added to a copy of the default configuration, so it is accepted for
    // this request only and the process default stays unchanged.
    tls.addCaCertificate(m_rig->pki->caCertificate());
    request.setSslConfiguration(tls);
    // A redirect would come back as it is, so the status a test sees belongs to the URL it asked
    // for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Aborts a transfer on which no bytes move for 3 s. The stall row depends on this, and the
    // waits in the tests are longer so that the abort comes first.
    request.setTransferTimeout(3000);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = m_network.get(request);
    // Moves ownership from the manager to the test object, so a check that returns early does not
    // leak the reply.
    reply->setParent(this);
    return reply;
}

// The rows assume a body of 1000 bytes, so 999 is the last valid position; first and last are both
// inclusive.
void TestMediaService::byteRange_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("satisfiable");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<bool>("partial");

    QTest::newRow("none") << QByteArray() << true << qint64(0) << qint64(999) << false;
    QTest::newRow("closed") << QByteArray("bytes=10-19") << true << qint64(10) << qint64(19) << true;
    QTest::newRow("open end") << QByteArray("bytes=900-") << true << qint64(900) << qint64(999) << true;
    QTest::newRow("end past the size") << QByteArray("bytes=990-5000") << true << qint64(990) << qint64(999) << true;
    // A suffix counts from the end: 1000 - 100 = 900.
    QTest::newRow("suffix") << QByteArray("bytes=-100") << true << qint64(900) << qint64(999) << true;
    QTest::newRow("suffix longer than the body") << QByteArray("bytes=-5000") << true << qint64(0) << qint64(999) << true;
    // Position 1000 is one past the last byte, so no part of the range exists and the parser
    // returns false.
    QTest::newRow("start past the end") << QByteArray("bytes=1000-") << false << qint64(0) << qint64(0) << false;
    QTest::newRow("empty suffix") << QByteArray("bytes=-0") << false << qint64(0) << qint64(0) << false;
    // A malformed range differs from one that cannot be met: the parser still returns true and
    // gives the whole body, not partial.
    QTest::newRow("reversed: ignored") << QByteArray("bytes=20-10") << true << qint64(0) << qint64(999) << false;
    QTest::newRow("other unit: ignored") << QByteArray("items=1-2") << true << qint64(0) << qint64(999) << false;
    QTest::newRow("several: whole body") << QByteArray("bytes=1-2,5-6") << true << qint64(0) << qint64(999) << false;
}

void TestMediaService::byteRange()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, satisfiable);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(bool, partial);
    ByteRange range;
    QCOMPARE(testservice::parseByteRange(header, 1000, &range), satisfiable);
    if (!satisfiable)
        return;
    QCOMPARE(range.first, first);
    QCOMPARE(range.last, last);
    QCOMPARE(range.partial, partial);
}

void TestMediaService::servesRanges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    // A negative value counts back from the end of the clip.
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("length"); // -1: to the end
    QTest::newRow("whole") << QByteArray() << 200 << qint64(0) << qint64(-1);
    QTest::newRow("middle") << QByteArray("bytes=1000-1999") << 206 << qint64(1000) << qint64(1000);
    QTest::newRow("tail") << QByteArray("bytes=-512") << 206 << qint64(-512) << qint64(512);
    QTest::newRow("past the end") << QByteArray("bytes=999999999-") << 416 << qint64(0) << qint64(0);
}

void TestMediaService::servesRanges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, length);
    QNetworkReply *reply = get(m_rig->clip360, range);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    if (status == 416) {
        // A 416 answer names only the total size, with a star in place of the range.
        QCOMPARE(reply->rawHeader("Content-Range"), "bytes */" + QByteArray::number(m_clip.size()));
        return;
    }
    const qint64 start = first < 0 ? m_clip.size() + first : first;
    // mid() with length -1 takes everything from start on, which covers the whole-body row.
    QCOMPARE(reply->readAll(), m_clip.mid(start, length));
    QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
    // The last position is inclusive: start 1000 and length 1000 give 1000 + 1000 - 1 = 1999.
    if (status == 206)
        QCOMPARE(reply->rawHeader("Content-Range"),
                 "bytes " + QByteArray::number(start) + '-' + QByteArray::number(start + length - 1) + '/'
                     + QByteArray::number(m_clip.size()));
}

void TestMediaService::faultStatuses_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::newRow("404") << int(MediaFault::NotFound) << 404 << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("503") << int(MediaFault::Unavailable) << 503 << int(QNetworkReply::ServiceUnavailableError);
    // No status line arrives, so the attribute is unset and toInt() gives 0; the transfer timeout
    // then ends the request as cancelled.
    QTest::newRow("stall") << int(MediaFault::Stall) << 0 << int(QNetworkReply::OperationCanceledError);
    // The headers arrive before the connection drops, so the status is 200 although the reply ends
    // in an error.
    QTest::newRow("reset") << int(MediaFault::ResetMidFile) << 200 << int(QNetworkReply::RemoteHostClosedError);
}

void TestMediaService::faultStatuses()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(int, error);
    const QUrl url = m_rig->faulty(MediaFault(fault), QStringLiteral("fault-%1").arg(fault));
    QNetworkReply *reply = get(url);
    // Must stay above the 3 s transfer timeout in get(), or the stall row would fail before its
    // abort.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 6000);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(int(reply->error()), error);
    if (MediaFault(fault) == MediaFault::ResetMidFile)
        QVERIFY(reply->readAll().size() < m_clip.size());
}

void TestMediaService::subtitleFilesInEveryEncoding_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("utf-8 with mark") << m_rig->samples->subtitleUtf8();
    QTest::newRow("utf-16le with mark") << m_rig->samples->subtitleUtf16();
    QTest::newRow("windows-1256") << m_rig->samples->subtitleWindows1256();
}

// Fetched like a sidecar subtitle: every encoding gives the same Persian cues.
void TestMediaService::subtitleFilesInEveryEncoding()
{
    QFETCH(QString, file);
    const QString name = QFileInfo(file).fileName();
    const QUrl url = m_rig->addMedia(QStringLiteral("/subtitles/") + name, file,
                                              "application/x-subrip");
    QNetworkReply *reply = get(url);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    const SubtitleTrack track = SubtitleTrack::parse(reply->readAll());
    // The samples hold one cue for every four seconds of the clip.
    QCOMPARE(track.cues().size(), testservice::MediaSamples::kClipSeconds / 4);
    QCOMPARE(track.cues().first().text, testservice::MediaSamples::firstCueText());
    // The text due here is the first cue's with its last character replaced by 2.
    QCOMPARE(track.textAt(std::chrono::milliseconds(4500)),
             std::optional<QString>(testservice::MediaSamples::firstCueText().chopped(1) + QLatin1Char('2')));
    // Nothing is due at 3600 ms, which must give no value rather than an empty text.
    QCOMPARE(track.textAt(std::chrono::milliseconds(3600)), std::nullopt);
}

QTEST_GUILESS_MAIN(TestMediaService)
#include "tst_player_media_service.moc"
