/*
 * Turns a continue-watching card into a playback request or opens its series' episodes page; a
 * value that is not such a card starts nothing.
 */
#include "features/home/continue_watching_actions.h"

#include "features/content/series_episodes.h"
#include "features/home/continue_watching_item_model.h"
#include "features/player/video_player_screen.h"
#include "support/fire_and_forget.h"

#include <QPointer>

namespace lv {

bool ContinueWatchingActions::playDirectly(const QVariant &value)
{
    if (!value.canConvert<ContinueWatchingItemModel>())
        return false;
    const ContinueWatchingItemModel item = value.value<ContinueWatchingItemModel>();
    PlaybackRequest request;
    request.contentId = item.contentId;
    request.title = item.title;
    // A card without a season or an episode leaves that field of the request at its default.
    if (item.season)
        request.season = int(*item.season);
    if (item.episode)
        request.episode = int(*item.episode);
    return VideoPlayerScreenDesktop::open(request);
}

void ContinueWatchingActions::openEpisodes(QObject *context, const QVariant &value, const QJSValue &done)
{
    if (!value.canConvert<ContinueWatchingItemModel>())
        return;
    const ContinueWatchingItemModel item = value.value<ContinueWatchingItemModel>();
    // The lambda takes its values as parameters, not captures: parameters are copied into the
    // coroutine, while captures would be gone with the temporary lambda after the first wait.
    fireAndForget(
        [](QPointer<QObject> view, ContinueWatchingItemModel item, QJSValue done) -> QCoro::Task<> {
            co_await lv::openSeriesEpisodes(view, item.posterUrl, item.contentId, item.title);
            // The QPointer turns null if the context was destroyed during the wait, and the
            // callback is then skipped.
            if (view && done.isCallable())
                done.call();
        }(QPointer<QObject>(context), item, done),
        QStringLiteral("continue watching: open the episodes"));
}

} // namespace lv
