/*
 * Stores each secret as a sealed file whose name is derived from its key. A write turns the text
 * into UTF-8, seals it and swaps the new file into place; a read goes the opposite way. The
 * protector and the file system can each fail, and either failure is returned as a value with its
 * text.
 */
#include "storage/protected_file_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace lv {

namespace {

// Upper-case letters are encoded too: Windows folds case in file names.
const QByteArray encodedAlso = QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ~");

QString fileError(const char *what, const QString &path, const QString &why)
{
    // The single arg() call matters because paths here hold percent-encoded names: with chained
    // calls, the "%2" in "a%2Fb.secret" would be replaced by the next argument.
    return QStringLiteral("secure file %1 failed (%2): %3").arg(QLatin1String(what), QDir::toNativeSeparators(path), why);
}

} // namespace

// The protector must not be null; read and write call it without a check.
ProtectedFileStore::ProtectedFileStore(QString folder, std::shared_ptr<const DataProtector> protector)
    : m_folder(std::move(folder)), m_protector(std::move(protector))
{
}

// The key "auth.Token" becomes "auth.%54oken.secret", distinct from "auth.token.secret" even where
// case is folded, and "a/b" becomes "a%2Fb.secret", so a slash cannot open a subfolder.
QString ProtectedFileStore::filePath(const QString &key) const
{
    // The suffix keeps "." and ".." from naming a folder.
    return m_folder + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(key, {}, encodedAlso))
        + QStringLiteral(".secret");
}

// The coroutines finish without suspending, so `this` is never used after an await.

QCoro::Task<StoreRead> ProtectedFileStore::read(QString key)
{
    const QString path = filePath(key);
    QFile file(path);
    if (!file.exists())
        co_return StoreRead::nothing();
    if (!file.open(QIODevice::ReadOnly))
        co_return StoreRead::failure(fileError("read", path, file.errorString()));
    const QByteArray sealed = file.readAll();
    // readAll() returns whatever it got, even after an error, so only this check keeps a partial
    // read from being unsealed.
    if (file.error() != QFileDevice::NoError)
        co_return StoreRead::failure(fileError("read", path, file.errorString()));
    const ProtectorResult plain = m_protector->unprotect(sealed);
    if (!plain.ok)
        co_return StoreRead::failure(plain.error);
    co_return StoreRead::found(QString::fromUtf8(plain.bytes));
}

QCoro::Task<StoreStatus> ProtectedFileStore::write(QString key, QString value)
{
    // Sealing comes first, so a failure here leaves the folder and any earlier file untouched.
    const ProtectorResult sealed = m_protector->protect(value.toUtf8());
    if (!sealed.ok)
        co_return StoreStatus::failure(sealed.error);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder))
        co_return StoreStatus::failure(fileError("write", m_folder, QStringLiteral("cannot create the folder")));
    const QString path = filePath(key);
    // QSaveFile writes to a temporary file; the old secret stays in place until commit() renames
    // the new one over it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        co_return StoreStatus::failure(fileError("write", path, file.errorString()));
    if (file.write(sealed.bytes) != sealed.bytes.size()) {
        // The text is taken before cancelling, so it describes the failed write.
        const QString why = file.errorString();
        file.cancelWriting();
        co_return StoreStatus::failure(fileError("write", path, why));
    }
    if (!file.commit())
        co_return StoreStatus::failure(fileError("write", path, file.errorString()));
    co_return StoreStatus::success();
}

QCoro::Task<StoreStatus> ProtectedFileStore::remove(QString key)
{
    const QString path = filePath(key);
    QFile file(path);
    // An absent file counts as deleted, so removing a key twice succeeds.
    if (!file.exists() || file.remove())
        co_return StoreStatus::success();
    co_return StoreStatus::failure(fileError("delete", path, file.errorString()));
}

} // namespace lv
