/*
 * Turns playback state into one screen saver inhibition over the D-Bus session bus, or into a
 * thread state on Windows. Off Windows, setActive sends Inhibit without waiting, and the reply's
 * cookie is kept until release hands it back. Each change of state advances a request number, so a
 * reply that arrives after a stop returns its cookie at once.
 */
#include "display_keep_awake.h"
#include "support/this_guard.h"

#ifdef Q_OS_WIN
#include "lv_win32/display_keep_awake.h"
#else
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#endif

namespace lv {

#ifndef Q_OS_WIN
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

void uninhibit(quint32 cookie)
{
    QDBusMessage message = screenSaverCall(QStringLiteral("UnInhibit"));
    message << cookie;
    QDBusConnection::sessionBus().asyncCall(message);
}

} // namespace
#endif

DisplayKeepAwake::DisplayKeepAwake(QObject *parent)
    : QObject(parent)
{
}

DisplayKeepAwake::~DisplayKeepAwake()
{
    setActive(false);
}

void DisplayKeepAwake::setActive(bool active)
{
    // A repeated true would otherwise take a second inhibition and overwrite the first cookie,
    // which could then never be given back.
    if (active == m_active)
        return;
    m_active = active;
#ifdef Q_OS_WIN
    win::keepDisplayAwake(active);
#else
    // Counted on stop too: on, off, on makes requests 1, 2, 3, so the reply to 1 is stale although
    // m_active is true again.
    ++m_request;
    if (!active) {
        release();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage inhibit = screenSaverCall(QStringLiteral("Inhibit"));
    inhibit << QCoreApplication::applicationName() << QStringLiteral("Playing video");
    // Asynchronous: a missing screen saver service must not hold up playback.
    // The watcher outlives this object, so a late cookie is still given back.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit));
    const auto self = guardThis(this);
    const quint64 request = m_request;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self, request](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<quint32> reply = *call;
        if (reply.isError())
            return;
        if (self && request == self->m_request && self->m_active)
            self->m_cookie = reply.value();
        else
            uninhibit(reply.value()); // stopped or gone meanwhile
    });
#endif
}

void DisplayKeepAwake::release()
{
#ifndef Q_OS_WIN
    // Zeroed as it is sent, so a cookie is given back only once.
    if (m_cookie != 0)
        uninhibit(std::exchange(m_cookie, 0));
#endif
}

} // namespace lv
