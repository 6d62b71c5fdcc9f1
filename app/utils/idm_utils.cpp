/*
 * Finds the download manager among the platform's candidate paths and starts it with a link, in
 * coroutines that wait in the event loop instead of blocking it. Each hand-off takes the shared
 * platform, looks up the program, filters the link and awaits the run, then acts on whether the
 * program started. A missing program or a failed start sends a single link to the browser, while a
 * batch ends with an error toast. The singleton for views only starts these coroutines and does
 * not wait for them.
 */
#include "utils/idm_utils.h"

#include "support/fire_and_forget.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#ifdef Q_OS_WIN
#include "lv_win32/download_manager.h"

#include <QWinEventNotifier>
#endif

namespace lv {

namespace {

const QString kNotFoundOpening = QStringLiteral("IDM not found. Opening in browser.");
const QString kSent = QStringLiteral("Link sent to IDM");
const QString kBulkUnavailable = QStringLiteral("IDM not found. Bulk download unavailable.");
const QString kQueued = QStringLiteral(" items added to IDM queue.");
const QString kSendFailed = QStringLiteral("Error sending to IDM");

// The first of: the program ended, or it could not be started.
class RunOutcome : public QObject
{
    Q_OBJECT
public:
    // Empty until an outcome is known, which lets run() tell a wait that hit the limit from a
    // failed start.
    std::optional<bool> started;

    // The first call decides; later ones neither change the value nor signal again, so the waiting
    // coroutine sees one result.
    void settle(bool value)
    {
        if (started)
            return;
        started = value;
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();
};

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

std::shared_ptr<IdmPlatform> &current()
{
    static std::shared_ptr<IdmPlatform> platform;
    return platform;
}

// Builds the default platform on first use and again after setPlatform(nullptr). The returned
// shared_ptr keeps the platform alive for a hand-off that is suspended while another one is set.
std::shared_ptr<IdmPlatform> platformInUse()
{
    if (!current())
        current() = std::make_shared<IdmPlatform>();
    return current();
}

// Only web links reach the download manager: anything else could be read as one
// of its switches or a local file.
bool isWebLink(const QString &link)
{
    return ExternalUrl::isAllowed(QUrl(link, QUrl::StrictMode));
}

void logRefused(const QString &link)
{
    qDebug().noquote() << QStringLiteral("Not handed to IDM, not an http(s) link: ") + link.left(200);
}

} // namespace

QStringList IdmPlatform::installLocations()
{
    QStringList locations;
#ifdef Q_OS_WIN
    for (const std::wstring &location : win::downloadManagerLocations())
        locations.append(QString::fromStdWString(location));
#endif
    return locations;
}

IdmPlatform::IdmPlatform(QStringList candidates, std::chrono::milliseconds runLimit)
    : m_candidates(std::move(candidates))
    , m_runLimit(runLimit)
{
}

bool IdmPlatform::fileExists(const QString &path) const
{
#ifdef Q_OS_WIN
    return win::programExists(QDir::toNativeSeparators(path).toStdWString());
#else
    return QFileInfo::exists(path);
#endif
}

#ifdef Q_OS_WIN

QCoro::Task<bool> IdmPlatform::run(QString program, QStringList arguments) const
{
    const std::chrono::milliseconds limit = m_runLimit;
    std::vector<std::wstring> list;
    for (const QString &argument : arguments)
        list.push_back(argument.toStdWString());
    const win::StartedProgram started = win::startProgram(QDir::toNativeSeparators(program).toStdWString(), list);
    if (!started.started())
        co_return false;
    // The end is waited for in the event loop; a program still running at the
    // limit counts as handed over and is left running.
    QWinEventNotifier ended(started.handle());
    const std::unique_ptr<RunOutcome, DeleteLater> outcome(new RunOutcome);
    RunOutcome *watch = outcome.get();
    QObject::connect(&ended, &QWinEventNotifier::activated, watch, [watch] { watch->settle(true); });
    // The zero wait only asks whether the program has already ended, in which case there is
    // nothing to suspend for. Signal or limit, the answer below is true, since the start itself
    // succeeded.
    if (started.waitForEnd(0) == win::StartedProgram::Wait::Running)
        co_await qCoro(watch, &RunOutcome::settled, limit);
    co_return true;
}

#else

QCoro::Task<bool> IdmPlatform::run(QString program, QStringList arguments) const
{
    const std::chrono::milliseconds limit = m_runLimit;
    // Not owned by this frame: a process still running at the limit must not be
    // killed by its destructor, so it deletes itself once it ends.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // Queued, so the caller goes on from the event loop rather than from inside
    // the process's own signal; deleted later as it may still be emitting.
    const std::unique_ptr<RunOutcome, DeleteLater> outcome(new RunOutcome);
    RunOutcome *watch = outcome.get();
    QObject::connect(
        process, &QProcess::finished, watch, [watch] { watch->settle(true); }, Qt::QueuedConnection);
    QObject::connect(
        process, &QProcess::errorOccurred, watch,
        [watch](QProcess::ProcessError error) {
            // Other errors, such as a crash, are followed by finished, which settles the outcome.
            // A failed start never emits finished, so it has to be settled here.
            if (error == QProcess::FailedToStart)
                watch->settle(false);
        },
        Qt::QueuedConnection);
    // Tied to the process itself and not to this coroutine, so the clean-up still happens when the
    // program ends long after run() has returned.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!watch->started)
        co_await qCoro(watch, &RunOutcome::settled, limit);

    if (watch->started) {
        // No finished signal comes after a failed start, so the deletion connected above would
        // never run.
        if (!*watch->started)
            process->deleteLater();
        co_return *watch->started;
    }
    // Still running at the limit: it did start, and it is left to end on its own.
    if (process->state() == QProcess::Running)
        co_return true;
    // Neither an outcome nor a running process by the limit counts as not started, so the caller
    // can take its fallback.
    process->kill();
    process->deleteLater();
    co_return false;
}

#endif // Q_OS_WIN

void IdmPlatform::openInBrowser(const QString &url) const
{
    ExternalUrl::open(url);
}

void IdmUtils::setPlatform(std::shared_ptr<IdmPlatform> platform)
{
    current() = std::move(platform);
}

// The first existing candidate wins, so the order of the list is the order of preference. An empty
// list, the default outside Windows, gives nullopt.
std::optional<QString> IdmUtils::findIdmPath(const IdmPlatform &platform)
{
    for (const QString &path : platform.candidates()) {
        if (platform.fileExists(path))
            return path;
    }
    return std::nullopt;
}

void IdmUtils::fallbackToBrowser(const IdmPlatform &platform, const QString &link)
{
    if (link.isEmpty())
        return;
    platform.openInBrowser(link);
}

QCoro::Task<> IdmUtils::downloadWithIDM(QString link, QObject *context)
{
    const std::shared_ptr<IdmPlatform> platform = platformInUse();
    // The page may close while the download manager runs; its toast then goes
    // to the window's root host.
    const QPointer<QObject> page(context);
    // Looked up before the link is checked, so without the program the warning appears whatever
    // the link is.
    const std::optional<QString> idm = findIdmPath(*platform);
    if (!idm) {
        ToastUtils::instance().showWarning(kNotFoundOpening, context);
        fallbackToBrowser(*platform, link);
        co_return;
    }
    const QString trimmed = link.trimmed();
    if (!isWebLink(trimmed)) {
        // An empty link ends here silently: nothing is logged and the fallback ignores it.
        if (!link.isEmpty())
            logRefused(link);
        fallbackToBrowser(*platform, link);
        co_return;
    }
    const QStringList arguments{QStringLiteral("/d"), trimmed};
    const bool started = co_await platform->run(*idm, arguments);
    if (!started) {
        fallbackToBrowser(*platform, link);
        co_return;
    }
    // From the co_await on, only the QPointer may be used: context could dangle, while page.data()
    // is null once the page is gone.
    ToastUtils::instance().showSuccess(kSent, page.data());
}

QCoro::Task<> IdmUtils::downloadBulkWithIDM(QStringList links, QObject *context)
{
    if (links.isEmpty())
        co_return;
    const std::shared_ptr<IdmPlatform> platform = platformInUse();
    const QPointer<QObject> page(context);
    const std::optional<QString> idm = findIdmPath(*platform);
    if (!idm) {
        ToastUtils::instance().showError(kBulkUnavailable, context);
        co_return;
    }
    int handedOver = 0;
    for (const QString &link : links) {
        const QString trimmed = link.trimmed();
        if (!isWebLink(trimmed)) {
            logRefused(link);
            continue;
        }
        const QStringList arguments{QStringLiteral("/d"), trimmed, QStringLiteral("/a"), QStringLiteral("/n")};
        // Links go out one after another, each awaited before the next. With the default limit of
        // 30 seconds, three links whose runs do not end take about 90 seconds in all.
        const bool started = co_await platform->run(*idm, arguments);
        // The first failed start ends the batch. If the third of five fails, the first two stay
        // handed over, the last two are not tried and only the error is shown.
        if (!started) {
            ToastUtils::instance().showError(kSendFailed, page.data());
            co_return;
        }
        // Refused links are skipped and not counted: two web links and one ftp link report "2
        // items added to IDM queue."
        ++handedOver;
    }
    ToastUtils::instance().showSuccess(QString::number(handedOver) + kQueued, page.data());
}

IdmUtilsQml &IdmUtilsQml::instance()
{
    // Allocated once and never deleted, so C++ and QML share the same object until the process
    // ends.
    static auto *idm = new IdmUtilsQml;
    return *idm;
}

IdmUtilsQml *IdmUtilsQml::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void IdmUtilsQml::downloadWithIDM(const QString &link, QObject *context) const
{
    // The coroutine takes the link by value, so its own copy outlives this call's reference
    // argument. The same holds for the list in the bulk variant.
    fireAndForget(IdmUtils::downloadWithIDM(link, context), QStringLiteral("IDM hand-off"));
}

void IdmUtilsQml::downloadBulkWithIDM(const QStringList &links, QObject *context) const
{
    fireAndForget(IdmUtils::downloadBulkWithIDM(links, context), QStringLiteral("IDM bulk hand-off"));
}

} // namespace lv

#include "idm_utils.moc"
