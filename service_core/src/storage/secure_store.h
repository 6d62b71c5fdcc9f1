#pragma once

#include "storage/key_value_store.h"

#ifdef Q_OS_WIN
#include "storage/protected_file_store.h"
#endif

namespace lv {

// Secrets in the platform's secure storage. On Windows one file per key under
// the app's data folder, sealed with the user's data-protection keys (the
// credential store refuses values over 2560 bytes, longer than some token
// pairs). Elsewhere the keychain (macOS keychain, Secret Service on Linux);
// without a usable one every call fails. Nothing is ever written in plain text.
class SecureStore final : public KeyValueStore
{
public:
    explicit SecureStore(QString service = QStringLiteral("Lumivor"));

    QString service() const { return m_service; }
#ifdef Q_OS_WIN
    static QString folderFor(const QString &service);
#endif

    [[nodiscard]] QCoro::Task<StoreRead> read(QString key) override;
    [[nodiscard]] QCoro::Task<StoreStatus> write(QString key, QString value) override;
    [[nodiscard]] QCoro::Task<StoreStatus> remove(QString key) override;

private:
    QString m_service;
#ifdef Q_OS_WIN
    ProtectedFileStore m_files;
#endif
};

} // namespace lv
