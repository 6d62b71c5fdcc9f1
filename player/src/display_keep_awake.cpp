#include "display_keep_awake.h"

#ifdef Q_OS_WIN
#include "display_keep_awake_win.h"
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
    if (active == m_active)
        return;
    m_active = active;
#ifdef Q_OS_WIN
    win::keepDisplayAwake(active);
#else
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
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
    const quint64 request = m_request;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<quint32> reply = *call;
        if (reply.isError())
            return;
        m_cookie = reply.value();
        if (request != m_request || !m_active)
            release(); // stopped meanwhile
    });
#endif
}

void DisplayKeepAwake::release()
{
#ifndef Q_OS_WIN
    if (m_cookie == 0)
        return;
    QDBusMessage uninhibit = screenSaverCall(QStringLiteral("UnInhibit"));
    uninhibit << m_cookie;
    m_cookie = 0;
    QDBusConnection::sessionBus().asyncCall(uninhibit);
#endif
}

} // namespace lv
