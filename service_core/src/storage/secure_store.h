#pragma once

#include "storage/key_value_store.h"

namespace lv {

// Secrets in the platform's keychain (Windows credential store, macOS
// keychain, Secret Service on Linux). Without a usable keychain every call
// fails; nothing is ever written in plain text instead.
class SecureStore final : public KeyValueStore
{
public:
    explicit SecureStore(QString service = QStringLiteral("Lumivor"));

    QString service() const { return m_service; }

    QCoro::Task<StoreRead> read(QString key) override;
    QCoro::Task<StoreStatus> write(QString key, QString value) override;
    QCoro::Task<StoreStatus> remove(QString key) override;

private:
    QString m_service;
};

} // namespace lv
