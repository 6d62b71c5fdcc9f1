#pragma once

#include "core/lv/global_providers.h"

#include <QObject>
#include <QQmlEngine>

// Stand-ins for the application-wide holders whose areas are not built yet:
// each has its holder's name and the part of its surface the frame calls, and
// holds nothing. An area that builds its holder removes its stand-in here.
// None is default-constructible: QML would make an instance of its own instead
// of taking the shared one through create().
namespace lv {

class ProfileProvider;

class WatchlistProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(WatchlistProvider)

public:
    WatchlistProvider(ProfileProvider &profile, QObject *parent) : QObject(parent), m_profile(&profile) { }
    ProfileProvider *profile() const { return m_profile; }
    void reset() { }

private:
    ProfileProvider *m_profile;
};

class NotificationProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(NotificationProvider)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY changed)

public:
    explicit NotificationProvider(QObject *parent) : QObject(parent) { }
    int unreadCount() const { return 0; }
    Q_INVOKABLE void fetchUnreadCount() { }
    void reset() { }

Q_SIGNALS:
    void changed();
};

} // namespace lv
