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

// Starts a session for `userId` with tokens the test service issued, and lets
// the application's AuthProvider follow it. Returns false (with a test
// failure) when the tokens cannot be read.
inline bool signInAs(testservice::TestService &service, qint64 userId)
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

} // namespace lv::test
