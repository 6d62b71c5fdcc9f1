#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace lv {

// The platform's message channels to the host: bytes sent on a named channel
// and the host's optional answer, and the messages the host sends on its own
// (the events of an event channel). Empty bytes are no message at all.
class BinaryMessenger : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The host's reply; none when nothing answered on the channel.
    [[nodiscard]] virtual QCoro::Task<std::optional<QByteArray>> send(QString channel, QByteArray message) = 0;

    using MessageHandler = std::function<void(const QByteArray &message)>;
    // One handler per channel; an empty handler removes it.
    virtual void setMessageHandler(const QString &channel, MessageHandler handler) = 0;

    // The messenger host APIs use unless given one. Off Android no host is
    // attached: nothing answers and nothing arrives.
    static BinaryMessenger *defaultMessenger();
    // Installs the messenger of a host (a test's stand-in); none restores the detached one.
    static void setDefaultMessenger(BinaryMessenger *messenger);
};

} // namespace lv
