#pragma once

#include "features/auth/auth_provider.h"
#include "features/auth/cinematic_auth_state.h"
#include "services/root_navigator.h"
#include "utils/toast_utils.h"

#include "support/service_rig.h"
#include "test_view.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace lv::test {

// The sign-in screen as the root navigator's home, mirrored as the app, with
// toasts in the overlay.
inline const QByteArray kSignInScene = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: Material.Dark
    RootStack { anchors.fill: parent; home: RootNavigator.CinematicAuthScreen }
    ToastHost { parent: Overlay.overlay; anchors.fill: parent }
}
)";

// A bare item named "mainShell" stands in for the shell the sign-in hands over
// to: the shell itself is not under test there. Written into `dir`.
inline bool standInForTheShell(const QTemporaryDir &dir)
{
    QFile shell(dir.filePath(QStringLiteral("Shell.qml")));
    if (!shell.open(QIODevice::WriteOnly))
        return false;
    shell.write("import QtQuick\nItem { objectName: \"mainShell\" }\n");
    shell.close();
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, QUrl::fromLocalFile(shell.fileName()));
    return true;
}

// The root navigator's current screen in `view`.
inline QQuickItem *topScreenIn(const TestView &view)
{
    auto *navigator = view.find("rootNavigator");
    return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
}

// The sign-in screen's state, while it is the current screen.
inline CinematicAuthState *signInStateIn(const TestView &view)
{
    QQuickItem *s = topScreenIn(view);
    return s ? s->property("authState").value<CinematicAuthState *>() : nullptr;
}

inline QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// Types a text into the window's focused item, one key at a time.
inline void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// What each case of the sign-in state's tests starts from: toasts shown on a
// host of their own, and an AuthProvider made afresh for the case's core.
struct SignInStateCases
{
    void initTestCase()
    {
        sharedPki();
        ToastUtils::instance().registerHost(&toastHost);
    }
    void init()
    {
        delete GlobalProviders::existing<AuthProvider>();
        ToastUtils::instance().hide();
    }

    QQuickItem toastHost;
};

} // namespace lv::test
