/*
 * Looks up request headers and builds the kinds of reply a handler can return. Each factory sets
 * only what differs from Reply's defaults, so ok() keeps status 200 and success true.
 */
#include "service_types.h"

namespace lv::testservice {

QByteArray LoggedRequest::header(QByteArrayView name) const
{
    for (const Header &h : headers) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    // A header sent with an empty value looks the same as an absent one.
    return {};
}

Reply Reply::ok(const QJsonValue &data, const QJsonObject &meta)
{
    Reply reply;
    reply.data = data;
    reply.meta = meta;
    return reply;
}

Reply Reply::failure(int status, const QString &code, const QString &message,
                     const QString &action, const QJsonObject &details)
{
    Reply reply;
    reply.status = status;
    reply.success = false;
    reply.code = code;
    reply.message = message;
    reply.action = action;
    reply.details = details;
    return reply;
}

Reply Reply::hold()
{
    Reply reply;
    reply.held = true;
    return reply;
}

Reply Reply::rawAnswer(int status, const QByteArray &contentType, const QByteArray &body)
{
    Reply reply;
    // The status goes into the raw answer; Reply::status keeps its default.
    reply.raw = HttpAnswer{status, contentType, body, false};
    return reply;
}

} // namespace lv::testservice
