#pragma once

// What several journeys share: a patient focus mover, the sample user's
// sign-in, and the id a focus line names.
#include "auth_endpoints.h"

#include "ui/journey.h"

#include <QRegularExpression>

#include <functional>

namespace lv::test {

// Presses `key` until `reached`, at most `presses` times; after each press it
// waits for the focus to move, longer than the harness's own mover does, so
// that a slow machine never gets a second press too early. A press that moved
// nothing (what comes next is still being made) is pressed again.
inline bool pressUntil(Journey &j, const QString &key, const std::function<bool()> &reached, int presses)
{
    for (int i = 0; i < presses && !reached(); ++i) {
        const QString before = j.focus();
        const qsizetype lines = j.journeyLog().size();
        if (!j.key(key))
            return false;
        j.waitUntil([&] { return j.journeyLog().size() > lines && j.focus() != before; }, 4000, QString());
    }
    return reached();
}

inline bool focusUntil(Journey &j, const QString &key, const QString &part, int presses = 16)
{
    pressUntil(j, key, [&] { return j.focus().contains(part); }, presses);
    return j.waitForFocus(part, 1000);
}

// Along a row whose order the test does not fix: Left until the row's end,
// then Right.
inline bool along(Journey &j, const QString &part, int presses = 12)
{
    QString key = QStringLiteral("Left");
    for (int i = 0; i < 2 * presses && !j.focus().contains(part); ++i) {
        const QString before = j.focus();
        if (!j.key(key))
            return false;
        if (!j.waitUntil([&] { return j.focus() != before; }, 1500, QString()) && key == QLatin1String("Left"))
            key = QStringLiteral("Right");
    }
    return j.waitForFocus(part, 1000);
}

// Up from the page into the header, and along it to `part`, once the page
// has placed the focus on a control (a user waits for the page to show).
inline bool toHeader(Journey &j, const QString &part)
{
    return j.waitForFocus(QStringLiteral(" control=1 "))
        && focusUntil(j, QStringLiteral("Up"), QStringLiteral("mainShell/appHeaderDock/"), 16) && along(j, part);
}

// The sample user's password sign-in by keys, into the main shell with the
// focus on one of its controls.
inline bool signInByKeys(Journey &j)
{
    return j.signInWithPassword(QStringLiteral("sara"), testservice::sampleAuth::saraPassword())
        && j.waitForFocus(QStringLiteral("path=AppWindow/rootNavigator/mainShell/"));
}

// The id a focus line names after `prefix` ("name=movieCard1060" gives 1060), or -1.
inline qint64 focusedId(const Journey &j, const QString &prefix)
{
    const auto match = QRegularExpression(QStringLiteral("name=%1(\\d+) ").arg(prefix)).match(j.focus());
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace lv::test
