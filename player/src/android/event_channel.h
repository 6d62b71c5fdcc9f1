#pragma once

#include "binary_messenger.h"
#include "platform_error.h"
#include "standard_method_codec.h"

#include <QObject>
#include <QPointer>

namespace lv {

// A stream of events from the host on one channel. listen() installs the
// handler and asks the host with the method call "listen"; the host then sends
// success envelopes (events), error envelopes (errors) and finally no message
// (the end). cancel() removes the handler and sends "cancel".
class EventChannel : public QObject
{
    Q_OBJECT

public:
    EventChannel(QString name, BinaryMessenger *messenger, const StandardMessageCodec &codec,
                 QObject *parent = nullptr);
    ~EventChannel() override;

    QString name() const { return m_name; }
    // The host's answer to "listen": none, or the error it gave.
    [[nodiscard]] QCoro::Task<std::optional<PlatformError>> listen(ChannelValue arguments = {});
    [[nodiscard]] QCoro::Task<std::optional<PlatformError>> cancel();

Q_SIGNALS:
    void event(const lv::ChannelValue &value);
    void error(const lv::PlatformError &error);
    void ended();

private:
    void receive(const QByteArray &message);
    QCoro::Task<std::optional<PlatformError>> call(QString method, ChannelValue arguments);

    QString m_name;
    QPointer<BinaryMessenger> m_messenger;
    StandardMethodCodec m_codec;
    bool m_listening = false;
};

} // namespace lv
