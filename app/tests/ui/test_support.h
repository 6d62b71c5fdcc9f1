#pragma once

#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "core/lv/lv.h"
#include "features/auth/auth_provider.h"
#include "test_service.h"

#include "support/await.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

namespace lv::test {

// Starts the core's session for `userId` with tokens the test service issued.
// Returns false (with a test failure) when the tokens cannot be read.
inline bool startSessionAs(testservice::TestService &service, qint64 userId)
{
    const auto issued = service.issueTokens(userId);
    QString error;
    const auto pair = TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                      {"refresh_token", issued.refreshToken},
                                                      {"expires_at", issued.expiresAt},
                                                      {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    if (!pair) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return false;
    }
    await(Lv::services().session().start(*pair, userId));
    return Lv::services().session().state().isSignedIn();
}

// As startSessionAs, and lets the application's AuthProvider follow it.
inline bool signInAs(testservice::TestService &service, qint64 userId)
{
    if (!startSessionAs(service, userId))
        return false;
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    return Lv::services().session().state().isSignedIn();
}

// The first item named `name` below `item`, made by views and repeaters too.
inline QQuickItem *findUnder(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findUnder(child, name))
            return found;
    }
    return nullptr;
}

// The first object named `name` in the window below `item`: items, and objects
// they own that are no items (popups and dialogs live in the overlay).
inline QObject *findInWindow(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    if (QObject *owned = item->findChild<QObject *>(name))
        return owned;
    for (QQuickItem *child : item->childItems())
        if (QObject *found = findInWindow(child, name))
            return found;
    return nullptr;
}

// Where a click lands on `item`, in the window.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace lv::test
