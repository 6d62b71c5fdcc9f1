/*
 * Opens the player page on the root navigator and works out the texts shown around the video. Both
 * open overloads end in one push: the one taking plain numbers builds a PlaybackRequest, and
 * pageProperties turns the request into the map the page receives. The clock, label and title
 * helpers depend on their arguments alone, so they can be called with no player open.
 */
#include "video_player_screen.h"

#include "services/root_navigator.h"

namespace lv {

VideoPlayerScreenDesktop &VideoPlayerScreenDesktop::instance()
{
    static VideoPlayerScreenDesktop *screen = new VideoPlayerScreenDesktop;
    return *screen;
}

VideoPlayerScreenDesktop *VideoPlayerScreenDesktop::create(QQmlEngine *, QJSEngine *)
{
    VideoPlayerScreenDesktop *screen = &instance();
    // Otherwise the QML engine would treat the singleton as its own and delete it on shutdown,
    // while instance() went on returning the dead pointer.
    QJSEngine::setObjectOwnership(screen, QJSEngine::CppOwnership);
    return screen;
}

QVariantMap VideoPlayerScreenDesktop::pageProperties(const PlaybackRequest &request, const QString &titleEn)
{
    return {{QStringLiteral("contentId"), request.contentId},
            {QStringLiteral("title"), request.title},
            {QStringLiteral("season"), request.season.value_or(0)},
            {QStringLiteral("episode"), request.episode.value_or(0)},
            {QStringLiteral("titleEn"), titleEn}};
}

bool VideoPlayerScreenDesktop::open(const PlaybackRequest &request, const QString &titleEn)
{
    return RootNavigator::instance().push(RootNavigator::Screen::VideoPlayerScreenDesktop,
                                          pageProperties(request, titleEn));
}

bool VideoPlayerScreenDesktop::open(qint64 contentId, const QString &title, int season, int episode,
                                    const QString &titleEn)
{
    PlaybackRequest request;
    request.contentId = contentId;
    request.title = title;
    // Zero or less leaves the optional unset, and pageProperties turns unset back into 0 for the
    // page.
    if (season > 0)
        request.season = season;
    if (episode > 0)
        request.episode = episode;
    return open(request, titleEn);
}

QString VideoPlayerScreenDesktop::clockText(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    // 3729 s gives h = 1, m = 62 - 60 = 2 and s = 3729 - 60 * 62 = 9, so 1:02:09.
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 - 60 * h;
    const qint64 s = seconds - 60 * (seconds / 60);
    const QString ms = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QString::number(h) + QLatin1Char(':') + ms : ms;
}

QString VideoPlayerScreenDesktop::variantLabel(const QString &name)
{
    const QString lower = name.toLower();
    // The order decides: a name holding both "dub" and "sub" gets the dubbed label.
    if (lower.contains(QLatin1String("dub")) || lower.contains(QStringLiteral("دوبله")))
        return QStringLiteral("دوبله اختصاصی");
    if (lower.contains(QLatin1String("sub")) || lower.contains(QStringLiteral("زیرنویس")))
        return QStringLiteral("زبان اصلی (زیرنویس)");
    if (lower.contains(QLatin1String("original")))
        return QStringLiteral("زبان اصلی");
    return name;
}

QString VideoPlayerScreenDesktop::speedLabel(double speed)
{
    if (qAbs(speed - 1.0) < 0.001)
        return QStringLiteral("عادی");
    // 'g' drops trailing zeros, so 2.0 becomes "2" and needs its ".0" back, while 0.75 stays as it
    // is.
    QString text = QString::number(speed, 'g', 6);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text + QLatin1Char('x');
}

qint64 VideoPlayerScreenDesktop::seekTotal(qint64 durationMs)
{
    return qMax<qint64>(1, durationMs / 1000);
}

QString VideoPlayerScreenDesktop::pageTitle(const QString &title, const QString &titleEn)
{
    return titleEn.trimmed().isEmpty() ? title : titleEn;
}

} // namespace lv
