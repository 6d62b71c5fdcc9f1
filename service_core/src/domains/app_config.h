#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <optional>

namespace lv {

// One verified remote configuration document: the API bases the service wants
// us to use, signed with the deployment's Ed25519 key.
class AppConfig
{
public:
    // Never fails: anything unsigned, tampered or malformed gives nullopt.
    static std::optional<AppConfig> verify(const QString &text, const QString &publicKeyBase64);

    // True when the document has an expiry and `now` lies after it.
    bool isExpired(const QDateTime &now) const;

    qint64 version() const { return m_version; }
    const QList<QUrl> &apiBases() const { return m_apiBases; } // https only, at least one
    const std::optional<QDateTime> &expiresAt() const { return m_expiresAt; }
    const QString &raw() const { return m_raw; } // the whole signed text, as received

private:
    AppConfig() = default;

    qint64 m_version = 0;
    QList<QUrl> m_apiBases;
    std::optional<QDateTime> m_expiresAt;
    QString m_raw;
};

} // namespace lv
