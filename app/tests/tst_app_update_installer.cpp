/*
 * Runs UpdateInstaller::install() against a local HTTPS service and checks four things after each
 * run: the returned text, the requests the service saw, the files left on disk and the calls made
 * to the platform. An empty result means either a started installer or a cancel, so the tests tell
 * the two apart by the recorded checks, starts and exits. The service and its download address are
 * made once. init() then gives each test row a new folder, a reset platform, the default file and
 * an empty log. Rows change what is served by calling downloads().set() before they start the
 * install.
 */
#include "services/update_installer.h"

#include "support/await.h"
#include "support/metatypes.h"
#include "support/service_rig.h"
#include "test_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::BodyLength;
using testservice::DownloadStall;
using testservice::InstallerFile;

// QTest::addColumn and QFETCH carry values by meta-type, so both types must be declared before the
// data functions use them as columns.
Q_DECLARE_METATYPE(InstallerFile)
Q_DECLARE_METATYPE(BaseMode)

namespace {

// The texts are compared whole with what install() returns. This one is expected for a link that
// is absent, empty, relative or unparseable.
const QString kNoLink = QStringLiteral("لینک دانلود نسخه جدید تنظیم نشده است.");
// Expected for refused schemes, HTTP errors, too many redirects, time-outs, TLS failures and a
// folder that cannot be made.
const QString kDownloadFailed = QStringLiteral("دانلود نسخه جدید انجام نشد. اتصال اینترنت را بررسی کنید.");
// Expected once the file has arrived but the signature check refuses it or the start fails. The
// escape is a zero-width non-joiner, invisible if typed directly, and it has to match too.
const QString kCannotRun = QStringLiteral("اجرای نصب\u200cکننده ممکن نشد.");

// Stalled rows have to wait this long before they fail. The longest part delay used with it is 60
// ms, so a slow but living download stays well below it.
constexpr int kShortTimeoutMs = 300;

// The operating system as the tests want it: a folder of the test's own, and a
// check and a start that are recorded instead of done.
class StandInPlatform : public InstallerPlatform
{
public:
    // init() sets a path that does not exist yet, so an install that gets as far as writing has to
    // create it.
    QString folder;
    bool signatureValid = true;
    bool startSucceeds = true;
    // The interface's methods are const, so the records they fill must be mutable.
    mutable QList<QByteArray> checked; // the file's bytes at each check
    mutable QStringList started;
    mutable int exits = 0;

    bool verifySignature(const QString &path) const override
    {
        QFile file(path);
        // The content is read during the check because a refused file is gone by the time
        // install() returns. The marker keeps a file that cannot be opened apart from one that is
        // empty.
        checked << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        return signatureValid;
    }
    bool startDetached(const QString &path) const override
    {
        // Recorded before the outcome is decided, so a start that fails still counts as one
        // attempt.
        started << path;
        return startSucceeds;
    }
    // Returns to the caller where a real exit would end the process, so the test can go on and
    // compare the count.
    void exitApplication() const override { ++exits; }
    QString downloadFolder() const override { return folder; }
};

// The real check and folder; only the start and the exit are recorded.
class RealCheckPlatform : public InstallerPlatform
{
public:
    mutable QStringList started;
    mutable int exits = 0;

    bool startDetached(const QString &path) const override
    {
        started << path;
        // A start would succeed here, so a refusal in the test that uses this class has to come
        // from the inherited signature check.
        return true;
    }
    void exitApplication() const override { ++exits; }
};

InstallerFile slowFile(int parts, int delayMs)
{
    // The body, status and redirects keep their defaults; only the pacing changes. slowFile(4, 20)
    // asks for four parts with a delay of 20 ms.
    InstallerFile file;
    file.parts = parts;
    file.partDelayMs = delayMs;
    return file;
}

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data fills the rows for the slot
// without that ending, and init() runs before each row.
class UpdateInstallerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void refusedBeforeAnyRequest_data();
    void refusedBeforeAnyRequest();
    void downloadsChecksAndStarts_data();
    void downloadsChecksAndStarts();
    void failedDownloadLeavesNothing_data();
    void failedDownloadLeavesNothing();
    void cancelReturnsNothing_data();
    void cancelReturnsNothing();
    void refusedOrUnstartableInstaller_data();
    void refusedOrUnstartableInstaller();
    void defaultCheckRefusesInTheUsersOwnFolder();
    void oldFileIsReplacedNotFollowed();
    void folderThatCannotBeUsed();
    void defaultTlsConfigurationIsTheTrust();

private:
    // Gives the usual options to a run and waits for its result. A cancel by the watchdog comes
    // back as an empty optional, so a test that expects success must also look at the recorded
    // start or exit.
    std::optional<QString> install(std::optional<QString> url, std::shared_ptr<CancelToken> cancel = {})
    {
        InstallOptions options;
        options.platform = &m_platform;
        options.receiveTimeoutMs = kShortTimeoutMs;
        options.tls = trustingTestCa();
        // A download that never ends comes back as a cancel instead of hanging the test.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Without a token there is nothing for the watchdog to cancel, and such a call relies on
        // the receive time-out alone.
        if (cancel) {
            // The token object is the receiver, not the shared pointer, so moving the pointer into
            // install() below leaves the connection intact.
            connect(&watchdog, &QTimer::timeout, cancel.get(), &CancelToken::cancel);
            watchdog.start(5000);
        }
        return await(UpdateInstaller::install(
            std::move(url), [this](double fraction) { m_progress << fraction; }, std::move(cancel),
            std::move(options)));
    }
    // The path the platform is expected to be handed, and the one looked at for leftovers.
    QString installerFile() const { return m_platform.folder + QStringLiteral("/Lumivor_Setup.exe"); }
    // The redirect hops asked for, in the order of their first request, as
    // "0,1,2". Qt may send a request again on a fresh connection, and one of
    // the row before may come late, so each hop counts once.
    QString hopsSeen() const
    {
        QStringList hops;
        for (const auto &request : m_service->requests()) {
            // A request without a hop value gives an empty text, which toInt() turns into 0, so
            // the first request counts as hop 0. Requests with no hop, 1, 1 and 2 give "0,1,2".
            const QString hop = QString::number(
                QUrlQuery(QString::fromUtf8(request.rawQuery)).queryItemValue("hop").toInt());
            if (!hops.contains(hop))
                hops << hop;
        }
        return hops.join(',');
    }
    // A count of redirects means one request more than that: 0 gives "0" and 2 gives "0,1,2".
    static QString expectedHops(int count)
    {
        QStringList hops;
        for (int hop = 0; hop <= count; ++hop)
            hops << QString::number(hop);
        return hops.join(',');
    }
    QStringList folderEntries() const
    {
        // The System filter adds dangling links and special files to the list. A folder that was
        // never made gives an empty list as well, so callers need not check that it exists.
        return QDir(m_platform.folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    std::unique_ptr<testservice::TestService> m_service;
    // An index handed out by openBase(); a negative value means no base is open.
    int m_base = -1;
    QUrl m_download;
    // Lives as long as the test object, because the data folder set in initTestCase() lies inside
    // it for the whole run.
    QTemporaryDir m_data;
    // Replaced by init(); destroying the old object deletes the previous row's folder with its
    // content.
    std::unique_ptr<QTemporaryDir> m_dir;
    StandInPlatform m_platform;
    // The fractions in the order they were reported, which the checks for a rising progress depend
    // on.
    QList<double> m_progress;
};

void UpdateInstallerTest::initTestCase()
{
    qRegisterMetaType<InstallerFile>();
    // The per-user data folder of the real platform, kept inside the test's own.
    qputenv("XDG_DATA_HOME", m_data.filePath(QStringLiteral("data")).toUtf8());
    m_service = std::make_unique<testservice::TestService>(sharedPki());
    m_base = m_service->openBase();
    // The address stays the same for the whole run; what is served there changes from row to row.
    m_download = m_service->addDownload(m_base);
}

void UpdateInstallerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Clears the recorded checks, starts and exits and sets both outcomes back to success, so the
    // folder has to be set after this.
    m_platform = {};
    m_platform.folder = m_dir->filePath(QStringLiteral("updates"));
    // Undoes whatever file the row before put at the shared address.
    m_service->downloads().set(m_download, InstallerFile{});
    // Requests left from an earlier row would otherwise appear in hopsSeen() and break the checks
    // for an empty log.
    m_service->clearLog();
    m_progress.clear();
}

void UpdateInstallerTest::refusedBeforeAnyRequest_data()
{
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<QString>("error");

    // No value at all, unlike the next row, where a value is present but holds an empty string.
    // Both must give the same message.
    QTest::newRow("no download_url") << std::optional<QString>() << kNoLink;
    QTest::newRow("empty link") << std::optional<QString>(QString()) << kNoLink;
    // Without a scheme this parses as a relative path, so there is no host to ask.
    QTest::newRow("bare host and path") << std::optional<QString>("downloads.lv.example/Lumivor_Setup.exe")
                                        << kNoLink;
    QTest::newRow("path only") << std::optional<QString>("/downloads/Lumivor_Setup.exe") << kNoLink;
    // The bracket that opens an IPv6 host is not closed, so QUrl rejects the whole text.
    QTest::newRow("does not parse") << std::optional<QString>("https://[127.0.0.1/x.exe") << kNoLink;
    // A URI with a scheme the HTTP client does not speak fails as a download.
    QTest::newRow("local file") << std::optional<QString>("file:///etc/hostname") << kDownloadFailed;
    QTest::newRow("ftp") << std::optional<QString>("ftp://127.0.0.1/Lumivor_Setup.exe") << kDownloadFailed;
}

void UpdateInstallerTest::refusedBeforeAnyRequest()
{
    QFETCH(std::optional<QString>, url);
    QFETCH(QString, error);

    QCOMPARE(install(url), std::optional<QString>(error));
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(m_progress.isEmpty());
    // The folder must still be missing: a link is turned down before anything is created on disk.
    QVERIFY(!QFileInfo::exists(m_platform.folder));
    QVERIFY(m_platform.checked.isEmpty());
}

void UpdateInstallerTest::downloadsChecksAndStarts_data()
{
    QTest::addColumn<InstallerFile>("file");
    // Whether fractions are expected. They need a total that is known and above zero.
    QTest::addColumn<bool>("progress");

    QTest::newRow("length, one write") << InstallerFile{} << true;
    QTest::newRow("length, slow parts") << slowFile(6, 60) << true;
    InstallerFile chunked = slowFile(4, 20);
    // A chunked body announces no total, so there is nothing to divide the received bytes by.
    chunked.length = BodyLength::Chunked;
    QTest::newRow("chunked, no length") << chunked << false;
    InstallerFile untilClose = slowFile(4, 20);
    untilClose.length = BodyLength::UntilClose;
    QTest::newRow("no length, ends with the connection") << untilClose << false;
    InstallerFile hops = slowFile(4, 20);
    // The largest number of redirects that is followed; the failing rows use six.
    hops.redirectHops = 5;
    QTest::newRow("five redirects") << hops << true;
    InstallerFile empty;
    // A total of zero allows no fraction, yet the file still has to be checked and started.
    empty.body.clear();
    QTest::newRow("empty file") << empty << false;
}

void UpdateInstallerTest::downloadsChecksAndStarts()
{
    QFETCH(InstallerFile, file);
    QFETCH(bool, progress);
    m_service->downloads().set(m_download, file);

    // The token is there for the watchdog. A cancel would return the same empty result, so the
    // checks of the platform below are what prove success.
    QCOMPARE(install(m_download.toString(), std::make_shared<CancelToken>()), std::nullopt);
    QCOMPARE(m_platform.checked.size(), 1);
    QVERIFY(m_platform.checked.first() == file.body); // redirect pages are not part of the file
    QCOMPARE(m_platform.started, QStringList{installerFile()});
    QCOMPARE(m_platform.exits, 1);
    QCOMPARE(hopsSeen(), expectedHops(file.redirectHops));
    // A lower bound, since a request that is sent again may make the service send the body more
    // than once.
    QVERIFY(m_service->downloads().stats(m_download).bodies >= 1);

    if (!progress) {
        QVERIFY2(m_progress.isEmpty(), qPrintable(QString::number(m_progress.size())));
        return;
    }
    QVERIFY(!m_progress.isEmpty());
    for (qsizetype i = 0; i < m_progress.size(); ++i) {
        QVERIFY(m_progress.at(i) >= 0.0 && m_progress.at(i) <= 1.0);
        if (i > 0)
            QVERIFY(m_progress.at(i) >= m_progress.at(i - 1));
    }
    // The end must be reported as complete, not just come close to it.
    QCOMPARE(m_progress.last(), 1.0);
    // A body sent in one write may be reported by a single 1.0. Delayed parts must give at least
    // one smaller fraction before it.
    if (file.parts > 1) {
        QVERIFY(m_progress.first() < 1.0);
        QVERIFY(m_progress.size() >= 2);
    }
}

void UpdateInstallerTest::failedDownloadLeavesNothing_data()
{
    QTest::addColumn<InstallerFile>("file");
    QTest::addColumn<BaseMode>("base"); // Normal: the download place itself

    InstallerFile hops;
    // One more than the limit, so the last redirect has to end the download.
    hops.redirectHops = 6;
    QTest::newRow("six redirects") << hops << BaseMode::Normal;
    InstallerFile missing;
    missing.status = 404;
    QTest::newRow("404") << missing << BaseMode::Normal;
    InstallerFile broken;
    broken.status = 500;
    QTest::newRow("500") << broken << BaseMode::Normal;
    InstallerFile redirectedToMissing;
    redirectedToMissing.redirectTo = QStringLiteral("/downloads/gone.exe");
    QTest::newRow("redirect to nothing") << redirectedToMissing << BaseMode::Normal;
    InstallerFile silent;
    // This row and the next two stalled ones end through the receive time-out.
    silent.stall = DownloadStall::BeforeHeaders;
    QTest::newRow("no answer at all") << silent << BaseMode::Normal;
    InstallerFile headersOnly;
    headersOnly.stall = DownloadStall::AfterHeaders;
    QTest::newRow("headers, then nothing") << headersOnly << BaseMode::Normal;
    InstallerFile halfway = slowFile(4, 10);
    halfway.stall = DownloadStall::AfterHeaders;
    // Two of four parts arrive, so data has been received when the download dies and a partial
    // file must not stay behind.
    halfway.partsBeforeStall = 2;
    QTest::newRow("half the file, then nothing") << halfway << BaseMode::Normal;
    // From here on the mode of the base causes the failure, and the default file in the first
    // column is not put on the service.
    QTest::newRow("connection refused") << InstallerFile{} << BaseMode::Refuse;
    QTest::newRow("certificate nobody trusts") << InstallerFile{} << BaseMode::BadCert;
    QTest::newRow("TLS never spoken") << InstallerFile{} << BaseMode::StallConnect;
}

void UpdateInstallerTest::failedDownloadLeavesNothing()
{
    QFETCH(InstallerFile, file);
    QFETCH(BaseMode, base);
    QUrl url = m_download;
    if (base == BaseMode::Normal) {
        m_service->downloads().set(m_download, file);
    } else {
        // Opens a second base that misbehaves in the wanted way. Only the port of the link
        // changes; host and path stay those of the working download.
        const int other = m_service->openBase(base);
        QVERIFY(other >= 0);
        url.setPort(m_service->port(other));
    }
    // Makes sure that the check for an empty folder below speaks about this run and not about an
    // earlier one.
    if (QFile::exists(installerFile()))
        QFAIL("stale file");

    QElapsedTimer clock;
    clock.start();
    // A live token: a time-out must not pass for a cancel.
    QCOMPARE(install(url.toString(), std::make_shared<CancelToken>()), std::optional<QString>(kDownloadFailed));
    // With 300 ms the bound is 5 * 300 + 2000 = 3500 ms, which leaves room for slow machines and
    // still lies below the watchdog's 5000 ms.
    QVERIFY2(clock.elapsed() < 5 * kShortTimeoutMs + 2000, qPrintable(QString::number(clock.elapsed())));
    // Looks at the whole folder, so a partial file under another name would be found too.
    QVERIFY(folderEntries().isEmpty());
    QVERIFY(m_platform.checked.isEmpty());
    QVERIFY(m_platform.started.isEmpty());
    QCOMPARE(m_platform.exits, 0);
    // A fraction of 1.0 would tell the user that a failed download was complete.
    for (double fraction : std::as_const(m_progress))
        QVERIFY(fraction < 1.0);
    if (file.redirectHops > 5) {
        // Hops 0 to 5 are six requests: the first one and the five redirects that are followed.
        QCOMPARE(hopsSeen(), expectedHops(5)); // the sixth redirect is not followed
        QCOMPARE(m_service->downloads().stats(m_download).bodies, 0);
    }
}

void UpdateInstallerTest::cancelReturnsNothing_data()
{
    QTest::addColumn<InstallerFile>("file");
    QTest::addColumn<bool>("onFirstProgress"); // else after 100 ms

    // Ten parts with 50 ms each take about half a second, so the first report comes long before
    // the end.
    QTest::newRow("while the file arrives") << slowFile(10, 50) << true;
    InstallerFile silent;
    silent.stall = DownloadStall::BeforeHeaders;
    QTest::newRow("while the server is silent") << silent << false;
    InstallerFile headersOnly;
    headersOnly.stall = DownloadStall::AfterHeaders;
    QTest::newRow("after the headers") << headersOnly << false;
}

// Calls the installer directly instead of through install(), because it needs a long time-out and
// a progress callback that can cancel.
void UpdateInstallerTest::cancelReturnsNothing()
{
    QFETCH(InstallerFile, file);
    QFETCH(bool, onFirstProgress);
    m_service->downloads().set(m_download, file);
    auto cancel = std::make_shared<CancelToken>();

    InstallOptions options;
    options.platform = &m_platform;
    options.receiveTimeoutMs = 10'000; // the cancel, not the time-out, must end it
    options.tls = trustingTestCa();
    QTimer timer;
    if (!onFirstProgress) {
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, cancel.get(), &CancelToken::cancel);
        // Long enough for the request to reach the service, which the count of hits below
        // requires.
        timer.start(100);
    }
    QElapsedTimer clock;
    clock.start();
    const std::optional<QString> result = await(UpdateInstaller::install(
        m_download.toString(),
        [this, cancel, onFirstProgress](double fraction) {
            // The fraction is stored before the cancel, so exactly one entry shows that no report
            // follows a cancel made from inside the callback.
            m_progress << fraction;
            if (onFirstProgress)
                cancel->cancel();
        },
        cancel, options));

    QCOMPARE(result, std::nullopt);
    // Half of the receive time-out, so a run that ended by timing out cannot pass.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    // The request did go out, and the cancelled download was not tried again.
    QCOMPARE(m_service->downloads().stats(m_download).hits, 1);
    QVERIFY(folderEntries().isEmpty());
    QVERIFY(m_platform.checked.isEmpty());
    QVERIFY(m_platform.started.isEmpty());
    QCOMPARE(m_platform.exits, 0);
    if (onFirstProgress)
        QCOMPARE(m_progress.size(), 1);
}

void UpdateInstallerTest::refusedOrUnstartableInstaller_data()
{
    QTest::addColumn<bool>("signatureValid");
    QTest::addColumn<bool>("startSucceeds");
    // A refused file must be deleted, while one that passed the check but could not be started
    // stays in the folder.
    QTest::addColumn<bool>("fileKept");

    QTest::newRow("signature refused") << false << true << false;
    QTest::newRow("start fails") << true << false << true;
}

void UpdateInstallerTest::refusedOrUnstartableInstaller()
{
    QFETCH(bool, signatureValid);
    QFETCH(bool, startSucceeds);
    QFETCH(bool, fileKept);
    m_platform.signatureValid = signatureValid;
    m_platform.startSucceeds = startSucceeds;

    QCOMPARE(install(m_download.toString()), std::optional<QString>(kCannotRun));
    QCOMPARE(m_platform.checked.size(), 1);
    // A file that fails the check must not reach the start at all.
    QCOMPARE(m_platform.started.size(), signatureValid ? 1 : 0);
    QCOMPARE(m_platform.exits, 0);
    QCOMPARE(QFile::exists(installerFile()), fileKept);
}

void UpdateInstallerTest::defaultCheckRefusesInTheUsersOwnFolder()
{
#ifdef Q_OS_WIN
    QSKIP("the Windows check needs a signed installer");
#endif
    RealCheckPlatform platform;
    const QString folder = platform.downloadFolder();
    // Holds because initTestCase() set XDG_DATA_HOME before this first lookup of the folder.
    QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                         + QStringLiteral("/updates"));
    // A failed check leaves the function here, before the lines below create a folder or change
    // permissions outside the test's own directory.
    QVERIFY(folder.startsWith(m_data.path()));
    // A folder left open to others is closed before anything is written to it.
    QVERIFY(QDir().mkpath(folder));
    // Mode 0705: others may list and enter the folder. The last check expects it to be 0700 after
    // the install.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));

    InstallOptions options;
    options.platform = &platform;
    options.tls = trustingTestCa();
    // This message, together with the one body counted next, shows that the download itself worked
    // and the check turned the file down.
    QCOMPARE(await(UpdateInstaller::install(m_download.toString(), {}, {}, options)),
             std::optional<QString>(kCannotRun));
    QCOMPARE(m_service->downloads().stats(m_download).bodies, 1);
    QVERIFY(!QFile::exists(UpdateInstaller::installerPath(platform)));
    QVERIFY(platform.started.isEmpty());
    QCOMPARE(platform.exits, 0);
    // For a file of the current user Qt reports the "user" bits in addition to the owner bits, so
    // they are masked out before the comparison.
    QCOMPARE(QFileInfo(folder).permissions() & ~QFileDevice::Permissions(0x0700), // the "user" bits aside
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void UpdateInstallerTest::oldFileIsReplacedNotFollowed()
{
    // An old installer and, in its place on a second run, a link to a file elsewhere.
    QVERIFY(QDir().mkpath(m_platform.folder));
    QFile old(installerFile());
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Bytes of this text that survived the download would show up when the checked content is
    // compared with the new body.
    old.write("an older installer that is much longer than nothing at all");
    old.close();
    QCOMPARE(install(m_download.toString()), std::nullopt);
    QVERIFY(m_platform.checked.last() == InstallerFile{}.body);

    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.txt"));
    QFile target(elsewhere);
    QVERIFY(target.open(QIODevice::WriteOnly));
    target.write("untouched");
    target.close();
    // QFile::link() does not replace an existing file, so the installer from the first run has to
    // go first.
    QVERIFY(QFile::remove(installerFile()));
    QVERIFY(QFile::link(elsewhere, installerFile()));
    QCOMPARE(install(m_download.toString()), std::nullopt);
    QVERIFY(m_platform.checked.last() == InstallerFile{}.body);
    // Reads the target again after the install: writing through the link would have changed this
    // text.
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(target.readAll(), QByteArray("untouched"));
    // A regular file now stands where the link was.
    QVERIFY(!QFileInfo(installerFile()).isSymLink());
}

void UpdateInstallerTest::folderThatCannotBeUsed()
{
    const QString plainFile = m_dir->filePath(QStringLiteral("plain"));
    QFile file(plainFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent of this path is a plain file, so the folder cannot be created.
    m_platform.folder = plainFile + QStringLiteral("/updates");

    QCOMPARE(install(m_download.toString()), std::optional<QString>(kDownloadFailed));
    // The folder is prepared before the request, so a useless one costs no traffic.
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(m_platform.checked.isEmpty());
}

// The installer has a client of its own: without a configuration of its own it
// trusts what the process's default configuration trusts, and nothing more.
void UpdateInstallerTest::defaultTlsConfigurationIsTheTrust()
{
    // The default configuration belongs to the whole process, so it is kept here and put back
    // afterwards.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    InstallOptions options;
    options.platform = &m_platform;
    // No TLS configuration is given and the default one does not know the test authority, so the
    // handshake must fail.
    QCOMPARE(await(UpdateInstaller::install(m_download.toString(), {}, {}, options)),
             std::optional<QString>(kDownloadFailed));
    QCOMPARE(m_service->downloads().stats(m_download).bodies, 0);

    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    const std::optional<QString> trusted = await(UpdateInstaller::install(m_download.toString(), {}, {}, options));
    // Restored before the result is compared, because a failing QCOMPARE returns at once and would
    // leave the changed default to later tests.
    QSslConfiguration::setDefaultConfiguration(before);
    QCOMPARE(trusted, std::nullopt);
    // Counts both runs together: only the trusted one reached the exit.
    QCOMPARE(m_platform.exits, 1);
}

// Runs on a QCoreApplication: timers and network have an event loop, and no display is needed.
QTEST_GUILESS_MAIN(UpdateInstallerTest)
#include "tst_app_update_installer.moc"
