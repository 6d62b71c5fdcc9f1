/*
 * Tests the settings dialog in two layers: SettingsDialogState alone, and the QML dialog driven by
 * mouse and keys. A Rig runs the application core against a local test service whose configuration
 * decides whether an update check finds something, and DialogToastLog records what the user would
 * be told. Long work such as checking, clearing and downloading is asynchronous, so the tests
 * start it, look at the busy flag at once and then poll until it drops. Settings, toasts and
 * preferences are process-wide and are reset around each test; a Rig must be alive before a state
 * or dialog asks for the version.
 */
#include "main/static_qml_modules.h"
#include "utils/app_fonts.h"
#include "features/settings/settings_dialog_state.h"
#include "models/server_config.h"
#include "services/app_settings_service.h"
#include "services/global_data_service.h"
#include "services/plain_preferences.h"
#include "services/startup_service.h"
#include "services/update_installer.h"
#include "utils/toast_utils.h"

#include "system_endpoints.h"
#include "ui/app_rig.h"
#include "ui/test_support.h"
#include "ui/focus_graph.h"
#include "ui/test_view.h"

#include <QDir>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>


using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;

namespace {

// Texts with a prefix are compared with whole DialogToastLog entries. The last three have none
// because they are also compared with downloadStatus(); the download rows add the prefix
// themselves.
const QString kUpToDate = QStringLiteral("success: شما از آخرین نسخه استفاده می‌کنید");
const QString kDialogUnreachable = QStringLiteral("error: اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید.");
const QString kServerError = QStringLiteral("error: خطا در ارتباط با سرور");
const QString kCleared = QStringLiteral("success: حافظه کش رم و دیسک با موفقیت پاکسازی شد");
const QString kDownloading = QStringLiteral("در حال دانلود...");
const QString kNoUpdateLink = QStringLiteral("لینک دانلود نسخه جدید تنظیم نشده است.");
const QString kUpdateDownloadFailed = QStringLiteral("دانلود نسخه جدید انجام نشد. اتصال اینترنت را بررسی کنید.");

// The core against the test service; Lv lets go of it before the stores it uses go.
struct Rig : AppRig
{
    explicit Rig(QString version = "1.4.2", BaseMode mode = BaseMode::Normal) : AppRig(mode, std::move(version)) {}
    // The body of a derived destructor runs before the base is destroyed, which is what gives the
    // order described above.
    ~Rig() { Lv::install(nullptr); }

    testservice::ServerConfigSample &sample() { return testservice::systemDesk(service)->config; }
    // The configuration's "update" member changed last.
    void editUpdate(std::function<void(QJsonObject &)> change)
    {
        // The change is captured by value because the service calls this edit later, when
        // editUpdate() has long returned. toObject() yields a copy, so the altered object has to
        // be put back under "update".
        sample().edit = [change](QJsonObject &data) {
            QJsonObject update = data.value("update").toObject();
            change(update);
            data["update"] = update;
        };
    }
};

// The toasts shown while it lives, as "error: <text>" or "success: <text>".
class DialogToastLog
{
public:
    DialogToastLog()
    {
        // The log starts from a clean state and remembers the current serial, so a toast shown
        // earlier is not counted as new.
        ToastUtils &toasts = ToastUtils::instance();
        toasts.reset();
        toasts.registerHost(&m_host);
        m_serial = toasts.serial();
        m_connection = QObject::connect(&toasts, &ToastUtils::changed, [this, &toasts] {
            // The changed signal can come more than once for a toast. Comparing serials adds one
            // entry for each new toast, even when two in a row carry the same text, and hiding a
            // toast adds nothing.
            if (toasts.isVisible() && toasts.serial() != m_serial) {
                m_serial = toasts.serial();
                shown << (toasts.isError() ? "error: " : "success: ") + toasts.message();
            }
        });
    }
    ~DialogToastLog()
    {
        // The connection has no context object that would end it, so it is cut by hand, and before
        // reset(), whose signal could otherwise reach a log that is being destroyed.
        QObject::disconnect(m_connection);
        ToastUtils::instance().reset();
    }

    QStringList shown;

private:
    QQuickItem m_host;
    int m_serial = 0;
    QMetaObject::Connection m_connection;
};

// A stand-in installation: reports a quarter, waits, reports three quarters, waits, ends.
[[nodiscard]] QCoro::Task<std::optional<QString>> fakeInstall(std::function<void(double)> onProgress, std::optional<QString> result,
                                                int stepMs)
{
    // The task starts running at the call, so the first quarter is reported before the caller gets
    // control back. The parameters are taken by value and so live on in the coroutine across the
    // sleeps.
    onProgress(0.25);
    co_await QCoro::sleepFor(std::chrono::milliseconds(stepMs));
    onProgress(0.75);
    co_await QCoro::sleepFor(std::chrono::milliseconds(stepMs));
    co_return result;
}

SettingsDialogState::Installer fakeInstaller(std::optional<QString> result, int stepMs = 20)
{
    // The first argument is ignored: the outcome is fixed by the result given here. The whole run
    // lasts two steps, so about 40 ms with the default.
    return [result, stepMs](std::optional<QString>, std::function<void(double)> onProgress) {
        return fakeInstall(std::move(onProgress), result, stepMs);
    };
}

// Checks against the rig until an update is offered.
void findUpdate(SettingsDialogState &state)
{
    // The version reads "..." until it has been loaded, and the check needs a version to compare
    // with, so loading is awaited first. The service must offer something newer than the running
    // version or the last line fails.
    QTRY_VERIFY(state.currentVersion() != "...");
    state.checkForUpdate();
    QTRY_VERIFY(!state.checking());
    QVERIFY(state.updateAvailable());
}

// Parent folders are created on the way, so callers can name nested paths directly. The file is
// closed, and its bytes written out, when the QFile goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Visible with all its parents (a popup's items sit under the overlay).
bool shown(QQuickItem *item)
{
    // A null item counts as not shown, so a negated check also passes when no item of that name
    // exists.
    return item && item->isVisible();
}

SettingsDialogState *stateOf(QObject *dialog)
{
    // The result is null when the dialog holds no state, as after closing. The pointer is not
    // owned, and a reopened dialog has a new state, so it must be fetched again after each
    // opening.
    return qobject_cast<SettingsDialogState *>(dialog->property("dialogState").value<QObject *>());
}

// The alias on the root lets the tests reach the dialog through view.root(). Mirroring is switched
// on at the root and inherited, which is what the checks on left and right positions rely on.
const QByteArray kDialogScene = R"(
import QtQuick
import QtQuick.Controls
import Lumivor
Item {
    property alias dialog: dialog
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    // Declared in a page that inherits the direction, as in the shell.
    Rectangle {
        id: page
        anchors.fill: parent
        color: "#202020"
        SettingsDialogDesktop { id: dialog; backdrop: page }
    }
}
)";

} // namespace

class SettingsDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void checkOutcomes_data();
    void checkOutcomes();
    void unreachableServiceLetsTheCheckRunAgain();
    void switchesFollowTheSettings();
    void clearCacheRemovesOnlyOwnEntries_data();
    void clearCacheRemovesOnlyOwnEntries();
    void clearCacheEmptiesTheImageMemoryCache();
    void download_data();
    void download();
    void closingStopsEveryChange_data();
    void closingStopsEveryChange();

    void viewShowsVersionOrUpdate_data();
    void viewShowsVersionOrUpdate();
    void keyboardReachesEveryControlAndEscapeCloses();
    void arrowsReachEveryControl_data();
    void arrowsReachEveryControl();

private:
    // Holds the preferences file of the running test; init() replaces it, and that removes the
    // folder of the test before.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void SettingsDialogTest::initTestCase()
{
    // The real installer and caches write below the test locations, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    sharedPki();
    registerAppFonts(); // the grabs show the application's own fonts
}

void SettingsDialogTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The path is set before the resets and before a test touches a setting, so that whatever a
    // setter stores lands in the temporary folder.
    PlainPreferences::instance().setFilePath(m_dir->filePath("settings.ini"));
    AppSettingsService::instance().reset();
    GlobalDataService::instance().reset();
    ToastUtils::instance().reset();
}

void SettingsDialogTest::cleanup()
{
    ToastUtils::instance().reset();
    AppSettingsService::instance().reset();
}

void SettingsDialogTest::checkOutcomes_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QJsonValue>("latest");   // the configuration's "latest_version" (undefined: the failure below)
    QTest::addColumn<QString>("action");      // set: a failure envelope with this action instead
    QTest::addColumn<QJsonObject>("details"); // of that failure
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("updateShown");
    QTest::addColumn<QString>("latestShown");

    // Marks rows where the version comes from a failure envelope; checkOutcomes() then never reads
    // this column.
    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("same version") << "1.4.2" << QJsonValue("1.4.2") << "" << QJsonObject{} << kUpToDate << false << "";
    QTest::newRow("older on the server") << "1.4.2" << QJsonValue("1.3.9") << "" << QJsonObject{} << kUpToDate << false
                                         << "";
    // Parts compare as numbers: 10 is greater than 9, so an update is offered. Compared as text,
    // "1.2.10" would sort before "1.2.9" and the update would be missed.
    QTest::newRow("1.2.10 against 1.2.9") << "1.2.9" << QJsonValue("1.2.10") << "" << QJsonObject{} << "" << true
                                          << "1.2.10";
    // "+" ends a part: 1.2.4+7 is newer than 1.2.3, not 1.2.0.
    QTest::newRow("newer with a build suffix") << "1.2.3" << QJsonValue("1.2.4+7") << "" << QJsonObject{} << "" << true
                                               << "1.2.4+7";
    // The suffix alone makes nothing newer: without "+45" both sides are 1.2.3. In the row above
    // it is dropped for comparing only, and the label still shows "1.2.4+7".
    QTest::newRow("same with a build suffix") << "1.2.3" << QJsonValue("1.2.3+45") << "" << QJsonObject{} << kUpToDate
                                              << false << "";
    // A forced-update refusal without versions: taken as 1.0.0, shown as nothing.
    QTest::newRow("no latest_version, running 0.9.0") << "0.9.0" << none << "FORCE_UPDATE" << QJsonObject{} << "" << true
                                                      << "";
    // The assumed 1.0.0 equals the running version, so there is no update; 0.9.0 in the row above
    // is older than it and gets one.
    QTest::newRow("no latest_version, running 1.0.0") << "1.0.0" << none << "FORCE_UPDATE" << QJsonObject{} << kUpToDate
                                                      << false << "";
    // Here min_version takes the place of the absent latest_version, both for the comparison
    // (2.0.0 against 1.4.2) and for the text shown.
    QTest::newRow("refusal with min_version only") << "1.4.2" << none << "FORCE_UPDATE"
                                                   << QJsonObject{{"min_version", "2.0.0"}} << "" << true << "2.0.0";
    // A number inside the refusal's details gives the server error, unlike a number inside the
    // configuration, which the next row expects to end as unreachable.
    QTest::newRow("latest_version not a text") << "1.4.2" << none << "FORCE_UPDATE"
                                               << QJsonObject{{"latest_version", 2}} << kServerError << false << "";
    // The configuration's reader refuses such a document as a whole: no answer at all.
    QTest::newRow("configuration with a number for latest_version")
        << "1.4.2" << QJsonValue(3) << "" << QJsonObject{} << kDialogUnreachable << false << "";
    QTest::newRow("other refusal") << "1.4.2" << none << "NONE" << QJsonObject{} << kDialogUnreachable << false << "";
}

void SettingsDialogTest::checkOutcomes()
{
    QFETCH(QString, running);
    QFETCH(QJsonValue, latest);
    QFETCH(QString, action);
    QFETCH(QJsonObject, details);
    QFETCH(QString, toast);
    QFETCH(bool, updateShown);
    QFETCH(QString, latestShown);

    Rig rig(running);
    // A set action makes the service refuse the configuration request; otherwise it answers
    // normally with only latest_version replaced.
    if (!action.isEmpty())
        rig.answerConfig(Reply::failure(503, "lv_api_update_required", "پیام سرویس", action, details));
    else
        rig.editUpdate([latest](QJsonObject &update) { update["latest_version"] = latest; });
    DialogToastLog toasts;

    SettingsDialogState state;
    // The version is loaded asynchronously, so a new state still shows the placeholder before the
    // event loop has run.
    QCOMPARE(state.currentVersion(), QString("..."));
    QTRY_COMPARE(state.currentVersion(), running);
    state.checkForUpdate();
    // The flag is up as soon as the call returns, so the view can show the check as running
    // without a gap.
    QVERIFY(state.checking());
    QTRY_VERIFY(!state.checking());

    // The whole list is compared, so a second toast would fail the test as well. An offered update
    // is announced by the state alone, without a toast.
    QCOMPARE(toasts.shown, toast.isEmpty() ? QStringList() : QStringList{toast});
    QCOMPARE(state.updateAvailable(), updateShown);
    QCOMPARE(state.latestVersion(), latestShown);
    QCOMPARE(state.updateInfo().isEmpty(), !updateShown);
}

void SettingsDialogTest::unreachableServiceLetsTheCheckRunAgain()
{
    Rig rig("1.4.2", BaseMode::Refuse);
    DialogToastLog toasts;
    SettingsDialogState state;
    for (int round = 1; round <= 2; ++round) {
        state.checkForUpdate();
        QVERIFY(state.checking());
        QTRY_VERIFY_WITH_TIMEOUT(!state.checking(), 10000);
        // One more toast per round shows that the second call really started a new check, which
        // needs the busy flag to have dropped after the first failure.
        QCOMPARE(toasts.shown.size(), round);
        QCOMPARE(toasts.shown.last(), kDialogUnreachable);
        QVERIFY(!state.updateAvailable());
    }
}

void SettingsDialogTest::switchesFollowTheSettings()
{
    {
        // The block destroys this QSettings and so writes the file before init() below reads it.
        QSettings stored(m_dir->filePath("settings.ini"), QSettings::IniFormat);
        stored.setValue("lv_low_performance_mode", true);
        stored.setValue("lv_enable_blur_effects", true);
    }
    AppSettingsService &settings = AppSettingsService::instance();
    settings.init();
    QVERIFY(settings.enableBlur());

    SettingsDialogState state;
    // A spy on the state, not on the service, shows that the state passes on changes made through
    // its setters.
    QSignalSpy changed(&state, &SettingsDialogState::changed);
    // The stored blur is on, but low-performance mode wins.
    QVERIFY(!state.blurSwitchOn());
    // Both flags are stored as true, yet only one switch shows on: the service keeps the raw blur
    // value, and the state works out what the switch displays.
    QVERIFY(state.lowPerformanceSwitchOn());

    // Switching blur on also ends low-performance mode, so exactly one of the two switches is on
    // after this.
    state.setEnableBlur(true);
    QVERIFY(state.blurSwitchOn());
    QVERIFY(!state.lowPerformanceSwitchOn());
    QVERIFY(changed.size() >= 1);

    state.setLowPerformanceMode(true);
    QVERIFY(!state.blurSwitchOn());
    QVERIFY(state.lowPerformanceSwitchOn());
    QVERIFY(GlobalDataService::instance().performanceMode());

    // Turning blur off leaves low-performance mode as it is.
    state.setEnableBlur(true);
    // The call before has already ended low-performance mode, so both switches are off now. Blur
    // off does not bring the mode back.
    state.setEnableBlur(false);
    QVERIFY(!state.blurSwitchOn());
    QVERIFY(!state.lowPerformanceSwitchOn());

    // After closing, the switches change nothing.
    state.dispose();
    state.setEnableBlur(true);
    // Blur was off before dispose(), so a true here would mean that the disposed state still
    // passes its setters on to the service.
    QVERIFY(!settings.enableBlur());
}

void SettingsDialogTest::clearCacheRemovesOnlyOwnEntries_data()
{
    QTest::addColumn<bool>("tempKnown");
    QTest::addColumn<bool>("imageCacheIsLink");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("kept");

    // These are near misses that must survive: a longer name beginning with the installer's name,
    // foreign files beside it, and the folder the link row points to.
    const QStringList others{"temp/other-app.tmp", "temp/Lumivor_Setup.exe.log", "temp/other-folder/x.bin",
                             "downloads/notes.txt", "outside/c.jpg"};
    QTest::newRow("every folder known")
        << true << false << QStringList{"temp/Lumivor_Setup.exe", "downloads/Lumivor_Setup.exe", "images"} << others;
    // An unknown temporary folder skips only its own part. The other two folders are still
    // emptied, and the installer left in "temp" moves to the kept list.
    QTest::newRow("no temporary folder")
        << false << false << QStringList{"downloads/Lumivor_Setup.exe", "images"}
        << others + QStringList{"temp/Lumivor_Setup.exe"};
    QTest::newRow("image cache is a link")
        << true << true << QStringList{"temp/Lumivor_Setup.exe", "downloads/Lumivor_Setup.exe", "images"} << others;
}

void SettingsDialogTest::clearCacheRemovesOnlyOwnEntries()
{
    QFETCH(bool, tempKnown);
    QFETCH(bool, imageCacheIsLink);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);

    QTemporaryDir root;
    const auto at = [&root](const QString &relative) { return root.filePath(relative); };
    for (const char *file : {"temp/Lumivor_Setup.exe", "temp/other-app.tmp", "temp/Lumivor_Setup.exe.log",
                             "temp/other-folder/x.bin", "downloads/Lumivor_Setup.exe", "downloads/notes.txt",
                             "outside/c.jpg"})
        writeFile(at(file));
    if (imageCacheIsLink) {
        // "images" becomes a link to "outside". Removing the link must leave outside/c.jpg alone,
        // which is why that file is in the kept list.
        QVERIFY(QFile::link(at("outside"), at("images")));
    } else {
        writeFile(at("images/a/b.jpg"));
        writeFile(at("images/c.jpg"));
    }

    DialogToastLog toasts;
    SettingsDialogState state;
    // An empty first path stands for a temporary folder that could not be found, and leads to the
    // debug message announced below.
    state.setCacheFolders({tempKnown ? at("temp") : QString(), at("images"), at("downloads")});
    constexpr int kWaitMs = 150;
    state.setClearWaitMs(kWaitMs);
    if (!tempKnown)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^خطا در پاکسازی هارد دیسک: .*temporary folder"));

    QElapsedTimer clock;
    clock.start();
    state.clearAppCache();
    QVERIFY(state.clearing());
    // If this call were not ignored, a second success toast would break the comparison below,
    // which expects exactly one.
    state.clearAppCache(); // ignored while clearing
    QTRY_VERIFY(!state.clearing());
    // The deletions here take far less time than the set wait, so the clearing state must be held
    // for at least 150 ms.
    QVERIFY2(clock.elapsed() >= kWaitMs, qPrintable(QString::number(clock.elapsed())));
    // The success toast comes even in the row without a temporary folder, where the problem is
    // only logged.
    QCOMPARE(toasts.shown, QStringList{kCleared});

    // exists() follows links and is false for one whose target is gone, so isSymLink() is asked
    // too; otherwise a leftover broken link would pass as removed.
    for (const QString &path : std::as_const(gone))
        QVERIFY2(!QFileInfo(at(path)).exists() && !QFileInfo(at(path)).isSymLink(), qPrintable(path));
    for (const QString &path : std::as_const(kept))
        QVERIFY2(QFileInfo::exists(at(path)), qPrintable(path));
}

void SettingsDialogTest::clearCacheEmptiesTheImageMemoryCache()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("poster.png");
    // The side length tells which version of the file was decoded: 10 for the first, 20 for the
    // rewritten one, both under the same path.
    const auto writeImage = [&path](int side) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path, "PNG"));
    };
    writeImage(10);

    // The Loader makes a new Image each time "shown" turns true. Loading is synchronous, so the
    // width can be read right away, and -1 means there is no Image.
    TestView view(R"(
import QtQuick
Item {
    id: root
    property url source
    property bool shown: false
    readonly property real imageWidth: loader.item ? loader.item.implicitWidth : -1
    Loader {
        id: loader
        active: root.shown
        sourceComponent: Image { source: root.source; cache: true; asynchronous: false }
    }
}
)");
    QVERIFY(view.ready());
    QQuickItem *root = view.root();
    root->setProperty("source", QUrl::fromLocalFile(path));
    // Hiding only schedules the old Image for deletion. Delivering the deferred deletes makes sure
    // it is gone before the new one asks for the picture, so the result depends on the memory
    // cache and not on a living item.
    const auto reload = [root] {
        root->setProperty("shown", false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        root->setProperty("shown", true);
        return root->property("imageWidth").toReal();
    };
    QCOMPARE(reload(), 10.0);

    // Without clearing, the image comes from memory although the file changed.
    writeImage(20);
    QCOMPARE(reload(), 10.0);

    // The Image is destroyed before clearing, so nothing in the scene still holds the picture when
    // the cache is emptied.
    root->setProperty("shown", false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogToastLog toasts;
    SettingsDialogState state;
    QTemporaryDir folders;
    // None of these subfolders exists, so the disk part has nothing to delete and the test is
    // about memory alone.
    state.setCacheFolders({folders.filePath("t"), folders.filePath("i"), folders.filePath("d")});
    state.setClearWaitMs(1);
    state.clearAppCache();
    QTRY_VERIFY(!state.clearing());
    QCOMPARE(reload(), 20.0);
}

void SettingsDialogTest::download_data()
{
    QTest::addColumn<bool>("fake");
    QTest::addColumn<QString>("link");          // "refused": a place nobody listens at; "": none
    QTest::addColumn<QVariant>("fakeResult");   // invalid: nothing returned
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("toasts");
    QTest::addColumn<QList<double>>("progress"); // as the view saw it

    // Without a link the attempt still passes through the downloading state once, at progress 0,
    // before it ends with the message.
    QTest::newRow("no link") << false << "" << QVariant() << kNoUpdateLink << QStringList{"error: " + kNoUpdateLink}
                             << QList<double>{0};
    QTest::newRow("refused link") << false << "refused" << QVariant() << kUpdateDownloadFailed
                                  << QStringList{"error: " + kUpdateDownloadFailed} << QList<double>{0};
    // The text returned by the installer becomes both the status line and an error toast, and the
    // progress stays at the last value reported while downloading.
    QTest::newRow("progress, then an error") << true << "refused" << QVariant("اجرای نصب‌کننده ممکن نشد.")
                                             << "اجرای نصب‌کننده ممکن نشد."
                                             << QStringList{"error: اجرای نصب‌کننده ممکن نشد."}
                                             << QList<double>{0, 0.25, 0.75};
    // An installer that returns nothing has succeeded: the status is empty and no toast appears.
    QTest::newRow("nothing returned") << true << "refused" << QVariant() << "" << QStringList{}
                                      << QList<double>{0, 0.25, 0.75};
}

void SettingsDialogTest::download()
{
    QFETCH(bool, fake);
    QFETCH(QString, link);
    QFETCH(QVariant, fakeResult);
    QFETCH(QString, status);
    QFETCH(QStringList, toasts);
    QFETCH(QList<double>, progress);

    Rig rig;
    rig.sample().latestVersion = "9.0.0";
    if (link == "refused") {
        // A second base that refuses connections gives a link of the right form whose download
        // fails straight away, while the main service goes on answering the check.
        const QUrl nobody = rig.service.baseUrl(rig.service.openBase(BaseMode::Refuse));
        rig.sample().downloadUrl = nobody.resolved(QUrl("Lumivor_Setup.exe")).toString();
    } else {
        rig.editUpdate([](QJsonObject &update) { update.remove("download_url"); });
    }
    SettingsDialogState state;
    // The update is found before the log is created, so the log holds only what the download
    // itself says.
    findUpdate(state);
    if (fake)
        state.setInstaller(fakeInstaller(fakeResult.isValid() ? std::optional<QString>(fakeResult.toString()) : std::nullopt));

    DialogToastLog log;
    QList<double> seen;
    QStringList statuses; // while downloading
    // Values are recorded only while downloading, and equal neighbours are merged, because a
    // signal may come without a change of progress. The fake run gives 0 at the start, then 0.25
    // and 0.75; the signal after the end is skipped.
    connect(&state, &SettingsDialogState::changed, this, [&] {
        if (!state.downloading())
            return;
        if (seen.isEmpty() || seen.last() != state.progress())
            seen << state.progress();
        if (statuses.isEmpty() || statuses.last() != state.downloadStatus())
            statuses << state.downloadStatus();
    });
    state.startDownloadAndInstall();
    if (fake) {
        QVERIFY(state.downloading());
        state.startDownloadAndInstall(); // ignored while downloading
    }
    QTRY_VERIFY_WITH_TIMEOUT(!state.downloading(), 10000);
    QCOMPARE(statuses, QStringList{kDownloading});

    QCOMPARE(state.downloadStatus(), status);
    QCOMPARE(log.shown, toasts);
    QCOMPARE(seen, progress);
    QVERIFY(state.updateAvailable()); // the download can be started again
}

void SettingsDialogTest::closingStopsEveryChange_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<bool>("destroyed"); // the state goes, rather than being disposed

    // Each kind of work is interrupted in both ways: a closed state must stay exactly as it was,
    // and a destroyed one must not be touched by work that ends later.
    QTest::newRow("check, closed") << "check" << false;
    QTest::newRow("check, state gone") << "check" << true;
    QTest::newRow("clearing, closed") << "clear" << false;
    QTest::newRow("clearing, state gone") << "clear" << true;
    QTest::newRow("download, closed") << "download" << false;
    QTest::newRow("download, state gone") << "download" << true;
}

void SettingsDialogTest::closingStopsEveryChange()
{
    QFETCH(QString, work);
    QFETCH(bool, destroyed);

    Rig rig;
    rig.sample().latestVersion = "9.0.0";
    auto state = std::make_unique<SettingsDialogState>();
    QTemporaryDir folders;
    state->setCacheFolders({folders.filePath("t"), folders.filePath("i"), folders.filePath("d")});
    // Long enough for the close below to fall into the middle of the clearing, and short enough to
    // end within the final wait.
    state->setClearWaitMs(100);
    if (work == "download") {
        findUpdate(*state);
        state->setInstaller(fakeInstaller(QString("خطا"), 50));
    } else {
        QTRY_VERIFY(state->currentVersion() != "...");
    }

    DialogToastLog toasts;
    if (work == "check") {
        // The service keeps the request open, so the check is certain to be unfinished when the
        // state is closed; the answer is sent by hand further down.
        rig.answerConfig(Reply::hold());
        state->checkForUpdate();
        QTRY_COMPARE(rig.service.heldCount(), 1);
        state->checkForUpdate(); // ignored while checking
        // Gives a wrongly sent second request time to arrive, so that the count of 1 below means
        // something.
        QTest::qWait(50);
        QCOMPARE(rig.service.heldCount(), 1);
    } else if (work == "clear") {
        state->clearAppCache();
    } else {
        state->startDownloadAndInstall();
    }
    // Taken while the work is running, so the busy flags hold the values the closed state must
    // keep, true included.
    const bool checking = state->checking(), clearing = state->clearing(), downloading = state->downloading();
    const double progress = state->progress();
    const QString status = state->downloadStatus();
    // The spy is in place before closing, so a signal sent by dispose() itself would be counted
    // too.
    QSignalSpy changed(state.get(), &SettingsDialogState::changed);

    if (destroyed)
        state.reset();
    else
        state->dispose();

    if (work == "check") {
        // An update the check would have offered.
        QJsonObject config = testservice::systemDesk(rig.service)->configData("windows");
        // One answered request shows that the call was still open after the state had been closed
        // or destroyed, so a late answer really comes in.
        QCOMPARE(rig.service.answerHeld(Reply::ok(config)), 1);
        QTRY_VERIFY(StartupService::lastConfig() && StartupService::lastConfig()->update.latestVersion == "9.0.0");
    }
    // Longer than what is left of the work: 100 ms for clearing, and two steps of 50 ms for the
    // download. Its error text would show as a toast if the closed state still listened.
    QTest::qWait(300);

    QCOMPARE(toasts.shown, QStringList());
    if (!destroyed) {
        QCOMPARE(changed.size(), 0);
        QCOMPARE(state->checking(), checking);
        QCOMPARE(state->clearing(), clearing);
        QCOMPARE(state->downloading(), downloading);
        QCOMPARE(state->progress(), progress);
        QCOMPARE(state->downloadStatus(), status);
        // For the download the update was found before closing and stays. For the check it stays
        // false although the late answer offers 9.0.0 to a running 1.4.2.
        QCOMPARE(state->updateAvailable(), work == "download");
    }
}

void SettingsDialogTest::viewShowsVersionOrUpdate_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("update");

    QTest::newRow("no update") << "1.4.2" << false;
    QTest::newRow("update available") << "1.6.0" << true;
}

void SettingsDialogTest::viewShowsVersionOrUpdate()
{
    QFETCH(QString, latest);
    QFETCH(bool, update);

    Rig rig;
    rig.sample().latestVersion = latest;
    DialogToastLog toasts;
    TestView view(kDialogScene, {900, 800});
    QVERIFY(view.ready());
    QObject *dialog = view.root()->property("dialog").value<QObject *>();
    QVERIFY(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    // The search starts at the window's content item because an open popup lives in the overlay,
    // outside the scene's own root.
    QQuickItem *top = view.view.contentItem();
    const auto item = [top](const char *name) { return findUnder(top, name); };

    QQuickItem *panel = item("settingsPanel");
    QVERIFY(panel);
    QCOMPARE(panel->width(), 450.0);
    QCOMPARE(item("settingsTitle")->property("text").toString(), QString("تنظیمات برنامه"));
    // Right to left: the close button sits at the title's left.
    QVERIFY(centreOf(item("closeButton")).x() < centreOf(item("settingsTitle")).x());
    QTRY_COMPARE(item("currentVersionLabel")->property("text").toString(), QString("v1.4.2"));
    QVERIFY(shown(item("versionBox")));
    QVERIFY(!shown(item("updateBox")));

    QQuickItem *check = item("checkButton");
    QTest::mouseClick(&view.view, Qt::LeftButton, {}, centreOf(check));
    // Checked without waiting: the click must start the check at once and swap the glyph for the
    // ring.
    QVERIFY(shown(findUnder(check, "buttonRing")));
    QVERIFY(!shown(findUnder(check, "buttonGlyph")));
    auto *state = stateOf(dialog);
    QVERIFY(state);
    QTRY_VERIFY(!state->checking());
    QVERIFY(!shown(findUnder(check, "buttonRing")));

    // The two boxes take turns, so exactly one is visible after the check, and only the case
    // without an update adds a toast.
    QCOMPARE(shown(item("versionBox")), !update);
    QCOMPARE(shown(item("updateBox")), update);
    QCOMPARE(toasts.shown, update ? QStringList() : QStringList{kUpToDate});
    QTest::qWait(300); // the ring has stopped, the box settled
    // The folder is relative to the working directory of the test run. The two data rows save
    // under different names, so neither overwrites the other's picture.
    QVERIFY(QDir().mkpath("gui-grabs"));
    QVERIFY(view.view.grabWindow().save(update ? "gui-grabs/settings-update.png" : "gui-grabs/settings.png"));
    if (update) {
        QCOMPARE(item("fromVersion")->property("text").toString(), QString("v1.4.2"));
        QCOMPARE(item("toVersion")->property("text").toString(), QString("v1.6.0"));
        // Left to right although the dialog is mirrored.
        QVERIFY(centreOf(item("fromVersion")).x() < centreOf(item("versionArrow")).x());
        QVERIFY(centreOf(item("versionArrow")).x() < centreOf(item("toVersion")).x());
        QCOMPARE(item("updateMessage")->property("text").toString(), rig.sample().updateMessage);
        QVERIFY(shown(item("installButton")));
        QVERIFY(!shown(item("downloadProgress")));

        // Steps of 200 ms keep the progress on screen long enough to be seen by polling, before
        // the error text ends the run.
        state->setInstaller(fakeInstaller(QString("خطا"), 200));
        QTest::mouseClick(&view.view, Qt::LeftButton, {}, centreOf(item("installButton")));
        QTRY_VERIFY(shown(item("downloadProgress")));
        QVERIFY(!shown(item("installButton")));
        QCOMPARE(item("downloadStatus")->property("text").toString(), kDownloading);
        // The last value before the end is awaited rather than 0.25, which may have passed by the
        // time polling begins.
        QTRY_COMPARE(item("downloadBar")->property("value").toDouble(), 0.75);
        QTRY_VERIFY(shown(item("installButton")));
        QCOMPARE(item("downloadStatus")->property("text").toString(), QString("خطا"));
    }

    // Low-performance mode on: the blur switch shows off, whatever blur says.
    AppSettingsService::instance().setLowPerformanceMode(true);
    // No wait is needed: the switches are bound to the state, which follows the service although
    // the change was not made in the dialog.
    QCOMPARE(item("blurSwitchToggle")->property("checked").toBool(), false);
    QCOMPARE(item("lowPerformanceSwitchToggle")->property("checked").toBool(), true);
    // The blur switch shows off at this point, so one click asks for on, and that also ends
    // low-performance mode.
    QTest::mouseClick(&view.view, Qt::LeftButton, {}, centreOf(item("blurSwitchToggle")));
    QVERIFY(AppSettingsService::instance().enableBlur());
    QVERIFY(!AppSettingsService::instance().lowPerformanceMode());
    QCOMPARE(item("blurSwitchToggle")->property("checked").toBool(), true);
    QCOMPARE(item("lowPerformanceSwitchToggle")->property("checked").toBool(), false);
}

void SettingsDialogTest::keyboardReachesEveryControlAndEscapeCloses()
{
    Rig rig;
    rig.sample().latestVersion = "1.6.0";
    DialogToastLog toasts;
    TestView view(kDialogScene, {900, 800});
    QVERIFY(view.ready());
    QObject *dialog = view.root()->property("dialog").value<QObject *>();
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    // A guarded pointer, since the dialog destroys its state after closing; it then turns null
    // instead of dangling, and the checks below use this.
    QPointer<SettingsDialogState> state = stateOf(dialog);
    QVERIFY(state);
    findUpdate(*state);
    // The first control holds the focus once it shows, not the panel.
    QTRY_VERIFY(view.view.activeFocusItem());
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("closeButton"));

    // Tab goes round every control of the dialog and stays in it.
    QSet<QString> reached;
    // Twelve steps over five controls make two full rounds and two steps more, so focus that left
    // the dialog or stopped on something unnamed would show up in the set.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(&view.view, Qt::Key_Tab);
        QQuickItem *focused = view.view.activeFocusItem();
        QVERIFY(focused);
        reached << focused->objectName();
    }
    // The check button is absent because an update has been found and the install button is shown
    // in its place.
    const QSet<QString> controls{"closeButton", "blurSwitchToggle", "lowPerformanceSwitchToggle", "installButton",
                                 "clearCacheButton"};
    QCOMPARE(reached, controls);

    // Space flips a switch, Enter presses a button.
    while (view.view.activeFocusItem()->objectName() != "lowPerformanceSwitchToggle")
        QTest::keyClick(&view.view, Qt::Key_Tab);
    QTest::keyClick(&view.view, Qt::Key_Space);
    QVERIFY(AppSettingsService::instance().lowPerformanceMode());
    // The same switch still has the focus, so Return flips it back and shows that both keys work
    // on a switch.
    QTest::keyClick(&view.view, Qt::Key_Return);
    QVERIFY(!AppSettingsService::instance().lowPerformanceMode());
    // This loop ends because the round above has shown that Tab reaches the install button.
    while (view.view.activeFocusItem()->objectName() != "installButton")
        QTest::keyClick(&view.view, Qt::Key_Tab);
    // An empty result lets the run end without an error, and the short steps end it quickly.
    state->setInstaller(fakeInstaller(std::nullopt, 20));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QVERIFY(state->downloading());
    QTRY_VERIFY(!state->downloading());

    QTest::keyClick(&view.view, Qt::Key_Escape);
    // Escape must stop the state at once, not only when the closing has finished. The null test
    // comes first because the state may already be gone.
    QVERIFY(!state || state->isDisposed());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // The state goes away on its own after the dialog is hidden, so it is polled for separately.
    QTRY_VERIFY(!state);
    QVERIFY(!stateOf(dialog));

    // A new opening starts afresh: the update found before is forgotten.
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    SettingsDialogState *fresh = stateOf(dialog);
    QVERIFY(fresh);
    // The service would still offer 1.6.0, but the new state has not asked yet, so the version box
    // shows instead of the update box.
    QVERIFY(!fresh->updateAvailable());
    QVERIFY(shown(findUnder(view.view.contentItem(), "versionBox")));
}

void SettingsDialogTest::arrowsReachEveryControl_data()
{
    QTest::addColumn<bool>("update");
    QTest::newRow("up to date") << false;
    QTest::newRow("update found") << true;
}

void SettingsDialogTest::arrowsReachEveryControl()
{
    QFETCH(bool, update);
    Rig rig;
    // Both values are compared with the default running version 1.4.2: 1.6.0 is newer, 1.0.0 is
    // older. The second row runs no check and explores the dialog as it opens.
    rig.sample().latestVersion = update ? "1.6.0" : "1.0.0";
    DialogToastLog toasts;
    TestView view(kDialogScene, {900, 800});
    QVERIFY(view.ready());
    QObject *dialog = view.root()->property("dialog").value<QObject *>();
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    if (update)
        findUpdate(*stateOf(dialog));
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("closeButton"));
    // The scope keeps the exploration to the dialog's own content, and the data tag names the row
    // in the report.
    const FocusGraph graph = exploreFocus(
        view.view, QStringLiteral("settings dialog, ") + QTest::currentDataTag(),
        {.scope = dialog->property("contentItem").value<QQuickItem *>()});
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    // The lower bound keeps the test from passing on a graph that is clean only because few
    // controls were found. With an update there are five: close, two switches, install and clear.
    QVERIFY(graph.controls >= (update ? 5 : 4));
}

// The tests open windows and send them mouse and key events, so this needs the full application
// object, not the one without a GUI.
QTEST_MAIN(SettingsDialogTest)
#include "tst_app_settings_dialog.moc"
