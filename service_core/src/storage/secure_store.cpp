#include "storage/secure_store.h"

#ifdef Q_OS_WIN

#include <QStandardPaths>

namespace lv {

QString SecureStore::folderFor(const QString &service)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/secure/") + service;
}

SecureStore::SecureStore(QString service)
    : m_service(std::move(service)), m_files(folderFor(m_service), std::make_shared<UserDataProtector>())
{
}

QCoro::Task<StoreRead> SecureStore::read(QString key)
{
    return m_files.read(std::move(key));
}

QCoro::Task<StoreStatus> SecureStore::write(QString key, QString value)
{
    return m_files.write(std::move(key), std::move(value));
}

QCoro::Task<StoreStatus> SecureStore::remove(QString key)
{
    return m_files.remove(std::move(key));
}

} // namespace lv

#else // keychain

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace lv {

namespace {

// The job is owned here rather than by itself, and never takes the
// QSettings fallback: a secret stays out of plain files even when the
// keychain is missing.
template<typename Job>
std::unique_ptr<Job> makeJob(const QString &service, const QString &key)
{
    auto job = std::make_unique<Job>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Connects to finished() before start(), so a job that finishes at once is
// not missed (the QCoro task runs up to its first suspension on creation).
[[nodiscard]] QCoro::Task<> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

QString failureText(const char *what, const QKeychain::Job &job)
{
    return QStringLiteral("keychain %1 failed (%2): %3")
        .arg(QLatin1String(what))
        .arg(int(job.error()))
        .arg(job.errorString());
}

} // namespace

SecureStore::SecureStore(QString service) : m_service(std::move(service)) { }

// The coroutines copy what they need before the first co_await and never touch
// `this` afterwards, so the store may go while a job is running.

QCoro::Task<StoreRead> SecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return StoreRead::found(job->textData());
    case QKeychain::EntryNotFound:
        co_return StoreRead::nothing();
    default:
        co_return StoreRead::failure(failureText("read", *job));
    }
}

QCoro::Task<StoreStatus> SecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        co_return StoreStatus::failure(failureText("write", *job));
    co_return StoreStatus::success();
}

QCoro::Task<StoreStatus> SecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound:
        co_return StoreStatus::success();
    default:
        co_return StoreStatus::failure(failureText("delete", *job));
    }
}

} // namespace lv

#endif // Q_OS_WIN
