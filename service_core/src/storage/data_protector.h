#pragma once

#include <QByteArray>
#include <QString>

namespace lv {

struct ProtectorResult
{
    bool ok = false;
    QByteArray bytes;
    QString error; // empty when ok

    static ProtectorResult success(QByteArray b) { return {true, std::move(b), {}}; }
    static ProtectorResult failure(QString message) { return {false, {}, std::move(message)}; }
};

// Seals and opens the bytes of a secret file; the platform's key protection
// behind it is swappable so the file layer can be tested anywhere.
class DataProtector
{
public:
    virtual ~DataProtector() = default;
    virtual ProtectorResult protect(const QByteArray &plain) const = 0;
    virtual ProtectorResult unprotect(const QByteArray &sealed) const = 0;
};

#ifdef Q_OS_WIN
// The current user's data-protection keys (no entropy, no prompt).
class UserDataProtector final : public DataProtector
{
public:
    ProtectorResult protect(const QByteArray &plain) const override;
    ProtectorResult unprotect(const QByteArray &sealed) const override;
};
#endif

} // namespace lv
