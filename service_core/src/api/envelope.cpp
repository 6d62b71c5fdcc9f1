/*
 * Turns the raw bytes of an answer into an envelope and, for an error answer, into a
 * ServerFailure. decode keeps the whole top-level object, so failure and the inline readers take
 * their parts from it later, and a wrong type further down does not make decode fail.
 */
#include "api/envelope.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace lv {

std::optional<Envelope> Envelope::decode(const QByteArray &body)
{
    // The parser refuses malformed UTF-8 (IllegalUTF8String), so the bytes go in as they are.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue success = object.value(QLatin1String("success"));
    if (!success.isBool())
        return std::nullopt;
    return Envelope{success.toBool(), object};
}

std::optional<ServerFailure> Envelope::failure(int status, const ApiMeta &meta) const
{
    const QJsonValue error = object.value(QLatin1String("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonObject e = error.toObject();
    ServerFailure f;
    f.status = status;
    const QJsonValue code = e.value(QLatin1String("code"));
    // A missing or non-string code becomes "unknown". The other fields fall back too: message to
    // an empty text, details to an empty object.
    f.code = code.isString() ? code.toString() : QStringLiteral("unknown");
    f.message = e.value(QLatin1String("message")).toString();
    f.action = parseServerAction(e.value(QLatin1String("action")));
    f.details = e.value(QLatin1String("details")).toObject();
    f.serverTime = meta.serverTime;
    f.requestId = meta.requestId;
    return f;
}

} // namespace lv
