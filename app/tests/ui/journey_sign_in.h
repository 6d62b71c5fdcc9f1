#pragma once

// What several journeys share: the sample user's password sign-in by keys,
// and the id a focus line names.
#include "auth_endpoints.h"

#include "ui/journey.h"

#include <QRegularExpression>

namespace lv::test {

// What the service was sent and the app showed, for a sign-in that did not arrive.
inline bool signInFailed(Journey &j)
{
    for (const auto &request : j.service().requests())
        if (request.path.endsWith(QLatin1String("/auth/login")))
            qWarning().noquote() << "sign-in sent:" << request.body;
    for (const QString &line : j.journeyLog())
        if (line.startsWith(QLatin1String("toast")))
            qWarning().noquote() << line;
    return false;
}

// Presses `key` until the focus line contains `part`, at most `presses` times;
// after each press it waits for the focus to move, longer than the harness's
// own mover does, so that a slow machine never gets a second press too early.
inline bool focusUntil(Journey &j, const QString &key, const QString &part, int presses = 16)
{
    for (int i = 0; i < presses && !j.focus().contains(part); ++i) {
        const QString before = j.focus();
        const int lines = int(j.journeyLog().size());
        if (!j.key(key))
            return false;
        j.waitUntil([&] { return j.journeyLog().size() > lines && j.focus() != before; }, 4000, QString());
    }
    return j.waitForFocus(part, 1000);
}

// From the sign-in screen's intro into the main shell: any key opens the form,
// Tab reaches the fields, Enter signs in.
inline bool signInByKeys(Journey &j)
{
    return j.waitForScreen(QStringLiteral("CinematicAuthScreen"), 30000)
        && j.waitUntil([&] { return j.focusHeld(); }, 10000, QStringLiteral("the focus on the sign-in screen"))
        && j.key(QStringLiteral("space")) && j.key(QStringLiteral("Tab"))
        && j.waitForFocus(QStringLiteral("name=loginIdentifierInput")) && j.type(QStringLiteral("sara"))
        && focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=loginPasswordInput"), 3)
        && j.type(testservice::sampleAuth::saraPassword()) && j.key(QStringLiteral("Return"))
        && (j.waitForScreen(QStringLiteral("MainShell"), 20000) || signInFailed(j))
        && j.waitForFocus(QStringLiteral("path=AppWindow/rootNavigator/mainShell/"));
}

// The id a focus line names after `prefix` ("name=movieCard1060" gives 1060), or -1.
inline qint64 focusedId(const Journey &j, const QString &prefix)
{
    const auto match = QRegularExpression(QStringLiteral("name=%1(\\d+) ").arg(prefix)).match(j.focus());
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace lv::test
