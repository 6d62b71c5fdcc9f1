/*
 * Hands out the process-wide messenger: the one last installed while it still exists, otherwise a
 * detached one whose sends finish with no reply and whose handlers are dropped.
 */
#include "binary_messenger.h"

#include <QPointer>

namespace lv {

namespace {

class DetachedMessenger final : public BinaryMessenger
{
public:
    QCoro::Task<std::optional<QByteArray>> send(QString, QByteArray) override { co_return std::nullopt; }
    void setMessageHandler(const QString &, MessageHandler) override { }
};

DetachedMessenger *detached()
{
    static auto *messenger = new DetachedMessenger; // for the life of the process
    return messenger;
}

QPointer<BinaryMessenger> &installed()
{
    // QPointer does not own the messenger and turns null when it is destroyed, which brings back
    // the detached one.
    static QPointer<BinaryMessenger> messenger;
    return messenger;
}

} // namespace

BinaryMessenger *BinaryMessenger::defaultMessenger()
{
    BinaryMessenger *messenger = installed().data();
    return messenger ? messenger : detached();
}

void BinaryMessenger::setDefaultMessenger(BinaryMessenger *messenger)
{
    installed() = messenger;
}

} // namespace lv
