/*
 * Runs one named channel in both directions: requests go out as method calls, and what the host
 * sends back on the same name becomes event, error or ended signals. listen() and cancel() both
 * end in call(), which sends the request and reduces the answer to an optional error. Incoming
 * messages reach receive() through the handler that listen() installs. m_listening records that
 * handler, so that cancel() and the destructor clear the name only when this object has set it.
 */
#include "event_channel.h"

#include <QDebug>

namespace lv {

EventChannel::EventChannel(QString name, BinaryMessenger *messenger, const StandardMessageCodec &codec,
                           QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_messenger(messenger), m_codec(codec)
{
}

EventChannel::~EventChannel()
{
    // Without the m_listening test, a channel that was not listening would clear a handler another
    // object installed under the same name.
    if (m_listening && m_messenger)
        m_messenger->setMessageHandler(m_name, {});
}

QCoro::Task<std::optional<PlatformError>> EventChannel::listen(ChannelValue arguments)
{
    if (m_messenger) {
        m_listening = true;
        // The handler goes in before the request leaves, so an event that arrives ahead of the
        // answer to "listen" still finds a receiver. The QPointer turns a late message into a
        // no-op once the channel is destroyed.
        m_messenger->setMessageHandler(m_name, [self = QPointer(this)](const QByteArray &message) {
            if (self)
                self->receive(message);
        });
    }
    return call(QStringLiteral("listen"), std::move(arguments));
}

QCoro::Task<std::optional<PlatformError>> EventChannel::cancel()
{
    if (m_listening && m_messenger)
        m_messenger->setMessageHandler(m_name, {});
    // A second cancel() skips the handler but still sends "cancel" to the host.
    m_listening = false;
    return call(QStringLiteral("cancel"), ChannelValue());
}

QCoro::Task<std::optional<PlatformError>> EventChannel::call(QString method, ChannelValue arguments)
{
    // These copies live in the coroutine frame. Reading the members after the co_await would touch
    // a destroyed object if the channel went away while waiting.
    const QPointer<BinaryMessenger> messenger = m_messenger;
    const QString name = m_name;
    const StandardMethodCodec codec = m_codec;
    if (!messenger)
        co_return PlatformError{QStringLiteral("channel-error"),
                                QStringLiteral("No messenger for \"%1\".").arg(name), {}};
    const std::optional<QByteArray> reply =
        co_await messenger->send(name, codec.encodeMethodCall({method, std::move(arguments)}));
    // Only locals from here on: the channel may be gone.
    if (!reply || reply->isEmpty())
        co_return PlatformError{QStringLiteral("channel-error"),
                                QStringLiteral("No answer to \"%1\" on channel \"%2\".").arg(method, name), {}};
    QString error;
    const std::optional<StandardMethodCodec::Envelope> envelope = codec.decodeEnvelope(*reply, &error);
    if (!envelope)
        co_return PlatformError{QStringLiteral("decode-error"), error, {}};
    // Only a failure is passed on; the value inside a success answer is dropped.
    if (const auto *failure = std::get_if<PlatformError>(&*envelope))
        co_return *failure;
    co_return std::nullopt;
}

void EventChannel::receive(const QByteArray &message)
{
    if (message.isEmpty()) {
        Q_EMIT ended();
        return;
    }
    QString decodeError;
    const std::optional<StandardMethodCodec::Envelope> envelope = m_codec.decodeEnvelope(message, &decodeError);
    // One unreadable message costs only itself: the handler stays installed and the next message
    // is decoded as usual.
    if (!envelope) {
        qDebug().noquote() << "EventChannel" << m_name << "dropped a message:" << decodeError;
        Q_EMIT error(PlatformError{QStringLiteral("decode-error"), decodeError, {}});
        return;
    }
    if (const auto *failure = std::get_if<PlatformError>(&*envelope))
        Q_EMIT error(*failure);
    else
        Q_EMIT event(std::get<ChannelValue>(*envelope));
}

} // namespace lv
