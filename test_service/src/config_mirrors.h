#pragma once

#include "service_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace lv::testservice {

enum class MirrorMode {
    Good,
    ForgedSignature,     // signed with another key
    SignatureOverBase64, // signs the base64 text instead of the payload bytes
    Expired,             // "expires_at" a minute ago
    WrongFormat,         // "format": 2
    NotFound,            // HTTP 404
    ServerError,         // HTTP 500
    Stall,               // never answers
    Garbage,             // HTTP 200 with bytes that are no JSON
};

struct MirrorDocument
{
    int version = 1;
    QStringList apiBases;               // empty: the base URLs of the service
    std::optional<QDateTime> expiresAt; // none: the document has no "expires_at"
};

struct MirrorStats
{
    int hits = 0;
    QString lastV;               // the "v" query parameter of the last hit
    QByteArray lastCacheControl; // its "Cache-Control" header
};

// The configuration mirrors: signed documents served at registered places
// (port and path), each with its own document and mode.
class ConfigMirrors
{
public:
    // seed: the 32-byte Ed25519 seed of the configuration-signing key.
    explicit ConfigMirrors(const QByteArray &seed);

    QByteArray publicKey() const { return m_publicKey; }
    void setDefaultBases(std::function<QStringList()> bases) { m_defaultBases = std::move(bases); }

    // A mirror at https://127.0.0.1:<port><path>; that URL names it from then on.
    QUrl add(quint16 port, const QString &path);
    void setDocument(const QUrl &mirror, const MirrorDocument &document);
    void setMode(const QUrl &mirror, MirrorMode mode);
    MirrorStats stats(const QUrl &mirror) const;
    void clearStats();

    // The document a good mirror serves.
    QByteArray signedDocument(const MirrorDocument &document, const QDateTime &now) const;
    // The answer of the mirror at the request's port and path; none when there is none.
    std::optional<HttpAnswer> answer(const LoggedRequest &request, const QDateTime &now);

private:
    struct Mirror
    {
        quint16 port = 0;
        QString path;
        MirrorDocument document;
        MirrorMode mode = MirrorMode::Good;
        MirrorStats stats;
    };

    qsizetype indexOf(quint16 port, const QString &path) const;
    qsizetype indexOf(const QUrl &mirror) const; // fatal for an unknown mirror
    QByteArray document(const MirrorDocument &document, MirrorMode mode, const QDateTime &now) const;

    QByteArray m_secretKey;
    QByteArray m_publicKey;
    QByteArray m_forgerKey;
    std::function<QStringList()> m_defaultBases;
    QList<Mirror> m_mirrors;
};

} // namespace lv::testservice
