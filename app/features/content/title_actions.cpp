/*
 * Runs the title page's button actions. The toggle and the episodes page are coroutines that go on
 * after the call from QML has returned: they hold the asking view in a QPointer, await the work,
 * and then finish() calls the view's callback without arguments, after a refused toggle too.
 * Opening the player and copying text happen within the call and report nothing back.
 */
#include "features/content/title_actions.h"

#include "features/content/series_episodes.h"
#include "features/player/video_player_screen.h"
#include "features/profile/profile_provider.h"
#include "features/watchlist/watchlist_provider.h"
#include "support/fire_and_forget.h"
#include "utils/toast_utils.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lv {

namespace {

// Calls a view's callback unless the view went meanwhile.
void finish(const QPointer<QObject> &context, QJSValue done)
{
    if (context && done.isCallable())
        done.call();
}

} // namespace

void TitleActions::copyText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void TitleActions::openPlayer(qint64 contentId, const QString &title, const QString &titleEn) const
{
    PlaybackRequest request;
    request.contentId = contentId;
    request.title = title;
    VideoPlayerScreenDesktop::open(request, titleEn);
}

QCoro::Task<> TitleActions::toggleWatchlistTask(QPointer<QObject> context, qint64 contentId)
{
    const AccountAnswer<QString> answer = co_await ProfileProvider::instance().toggleWatchlist(contentId);
    // The view can be destroyed during this wait, hence the check before its toasts.
    if (!context)
        co_return;
    if (!answer.isOk()) {
        ToastUtils::instance().showError(answer.errorText(), context);
        co_return;
    }
    // An empty message only means no toast; the watchlist is refetched either way.
    if (!answer.value().isEmpty())
        ToastUtils::instance().showSuccess(answer.value(), context);
    // The watchlist tab shows the change the next time it is seen, without its loading view.
    WatchlistProvider::instance().requestFetch(true, true);
}

void TitleActions::toggleWatchlist(QObject *context, qint64 contentId, const QJSValue &done) const
{
    const QPointer<QObject> view(context);
    // Everything is passed as a parameter by value, since captures would not outlive this
    // statement.
    fireAndForget([](QPointer<QObject> view, qint64 id, QJSValue done) -> QCoro::Task<> {
        co_await toggleWatchlistTask(view, id);
        finish(view, done);
    }(view, contentId, done), QStringLiteral("title page: toggle the watchlist"));
}

void TitleActions::openSeriesEpisodes(QObject *context, qint64 seriesId, const QString &title, const QString &poster,
                                      const QString &titleEn, const QJSValue &done) const
{
    const QPointer<QObject> view(context);
    fireAndForget([](QPointer<QObject> view, qint64 id, QString title, QString poster, QString titleEn,
                     QJSValue done) -> QCoro::Task<> {
        // Qualified, because the plain name would find this member function. Note that the poster
        // comes before the id here.
        co_await lv::openSeriesEpisodes(view, poster, id, title, titleEn);
        finish(view, done);
    }(view, seriesId, title, poster, titleEn, done), QStringLiteral("title page: open the episodes"));
}

} // namespace lv
