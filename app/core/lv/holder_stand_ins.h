#pragma once

#include "core/lv/global_providers.h"

#include <QObject>
#include <QQmlEngine>

// Stand-ins for the application-wide holders whose areas are not built yet:
// each has its holder's name and the part of its surface the frame calls, and
// holds nothing. An area that builds its holder removes its stand-in here.
namespace lv {

class AuthProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(AuthProvider)
    // The signed-in user's display name; empty while no user is known.
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)

public:
    QString displayName() const { return {}; }

Q_SIGNALS:
    void changed();
};

class ProfileProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(ProfileProvider)

public:
    void reset() { }
};

class PaymentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(PaymentController)

public:
    Q_INVOKABLE void restore() { }
    void reset() { }
};

class HomeProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(HomeProvider)

public:
    void reset() { }
};

class ArchiveProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(ArchiveProvider)
};

class WatchlistProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(WatchlistProvider)

public:
    explicit WatchlistProvider(ProfileProvider &profile) : m_profile(&profile) { }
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
    int unreadCount() const { return 0; }
    Q_INVOKABLE void fetchUnreadCount() { }
    void reset() { }

Q_SIGNALS:
    void changed();
};

} // namespace lv
