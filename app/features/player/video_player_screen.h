#pragma once

#include "playback_request.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

namespace lv {

// The one way into the player: pushes the player page for a request on the
// root navigator, above everything else. Callable from C++ (the static open)
// and from QML (the singleton's open, season and episode 0 meaning none).
class VideoPlayerScreenDesktop : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static VideoPlayerScreenDesktop &instance();
    static VideoPlayerScreenDesktop *create(QQmlEngine *, QJSEngine *);

    // False when the root navigator could not show the page.
    static bool open(const PlaybackRequest &request, const QString &titleEn = {});
    Q_INVOKABLE bool open(qint64 contentId, const QString &title, int season = 0, int episode = 0,
                          const QString &titleEn = {});

    // The page's properties for a request (what the root navigator hands the page).
    static QVariantMap pageProperties(const PlaybackRequest &request, const QString &titleEn);
    // The top bar's title: the international one unless it is empty.
    Q_INVOKABLE static QString pageTitle(const QString &title, const QString &titleEn);
    // The bottom bar's clock: 05:07 below an hour, 1:02:09 from an hour on.
    Q_INVOKABLE static QString clockText(qint64 seconds);
    // A version's chip label ("dubbed" shows "دوبله اختصاصی").
    Q_INVOKABLE static QString variantLabel(const QString &name);
    // "عادی" for normal speed, else the rate with "x" (0.75x, 2.0x).
    Q_INVOKABLE static QString speedLabel(double speed);
    // The seek bar's total: whole seconds of the duration, at least 1.
    Q_INVOKABLE static qint64 seekTotal(qint64 durationMs);

private:
    VideoPlayerScreenDesktop() = default;
};

} // namespace lv
