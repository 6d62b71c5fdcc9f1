#pragma once

#include "android/binary_messenger.h"

#include <QHash>
#include <QPointer>
#include <QCoroTimer>

#include <chrono>

namespace lv::test {

// Both ends of a platform channel in one process. Messages and replies cross
// on a later turn of the event loop, as over the real channel; a channel
// without a host handler gives no reply.
class LoopbackMessenger : public BinaryMessenger
{
public:
    // The host's answer to one message; none stays silent.
    using HostHandler = std::function<std::optional<QByteArray>(const QByteArray &message)>;

    void setHostHandler(const QString &channel, HostHandler handler)
    {
        if (handler)
            m_host.insert(channel, std::move(handler));
        else
            m_host.remove(channel);
    }

    // The host sends on a channel (an event channel's envelopes; empty bytes end the stream).
    void sendToClient(const QString &channel, const QByteArray &message)
    {
        QMetaObject::invokeMethod(
            this,
            [this, channel, message] {
                if (const MessageHandler handler = m_client.value(channel))
                    handler(message);
            },
            Qt::QueuedConnection);
    }

    bool hasClientHandler(const QString &channel) const { return m_client.contains(channel); }

    QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message) override
    {
        const QPointer<LoopbackMessenger> self(this);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return std::nullopt;
        const HostHandler handler = self->m_host.value(channel);
        co_return handler ? handler(message) : std::nullopt;
    }

    void setMessageHandler(const QString &channel, MessageHandler handler) override
    {
        if (handler)
            m_client.insert(channel, std::move(handler));
        else
            m_client.remove(channel);
    }

private:
    QHash<QString, HostHandler> m_host;
    QHash<QString, MessageHandler> m_client;
};

} // namespace lv::test
