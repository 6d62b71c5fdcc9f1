// The download half of the title page's state: links fetched the first time
// the downloads tab is chosen.
#include "features/content/content_detail_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "repositories/content_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

namespace lv {

// Gives whether links are available. A finished load is remembered even when it failed, so
// choosing the tab again repeats the old outcome; only retry asks the server once more.
QCoro::Task<bool> ContentDetailProvider::fetchDownloadLinksIfNeeded(bool retry)
{
    if (!m_detail)
        co_return false;
    if (!m_downloadsLoaded || retry)
        co_return co_await loadDownloads();
    co_return m_downloadsAvailable;
}

QCoro::Task<bool> ContentDetailProvider::loadDownloads()
{
    if (!m_detail)
        co_return false;
    m_isLoadingDownloads = true;
    // The old failure is cleared before listeners are told, so the error text is gone while the
    // new load runs.
    m_downloadFailure.reset();
    safeNotify();
    // Read before the wait, so that the answer is sorted by the type of the title it was requested
    // for.
    const bool series = m_detail->type == QLatin1String("series");
    const auto repository = Lv::read(contentRepositoryProvider);
    const auto self = guardThis(this);
    const ApiResult<DownloadOptions> result = co_await repository->downloadOptions(m_detail->id);
    // Nothing of the provider may be touched from here on if it was destroyed or disposed during
    // the wait.
    if (!self || isDisposed())
        co_return false;
    m_isLoadingDownloads = false;
    m_downloadsLoaded = true;
    if (const auto *success = result.success()) {
        m_downloadsAvailable = true;
        // One kind of link is filled and the other emptied, so seasons and movie links are never
        // shown together.
        if (series)
            setDownloadLinks({}, DownloadLinks::seasonLinks(success->data));
        else
            setDownloadLinks(DownloadLinks::movieLinks(success->data), {});
    } else {
        m_downloadsAvailable = false;
        m_downloadFailure = *result.failure();
    }
    safeNotify();
    co_return m_downloadsAvailable;
}

std::optional<QString> ContentDetailProvider::downloadError() const
{
    if (!m_downloadFailure)
        return std::nullopt;
    return FailureText::of(*m_downloadFailure);
}

bool ContentDetailProvider::downloadRetryable() const
{
    if (!m_downloadFailure)
        return false;
    // For a server failure its action decides whether asking again makes sense. Failures without a
    // server part can be retried.
    if (const ServerFailure *server = m_downloadFailure->server())
        return server->action == ServerAction::retry || server->action == ServerAction::retryLater;
    return true;
}

bool ContentDetailProvider::downloadNeedsPlan() const
{
    const ServerFailure *server = m_downloadFailure ? m_downloadFailure->server() : nullptr;
    return server && server->action == ServerAction::buyPlan;
}

void ContentDetailProvider::setDownloadLinks(QList<DownloadLink> movies, QList<SeasonLinks> seasons)
{
    // The members are set first, because the list models are updated from them.
    m_movieLinks = std::move(movies);
    m_seasonLinks = std::move(seasons);
    m_movieLinkModel.update(m_movieLinks);
    m_seasonLinkModel.update(m_seasonLinks);
}

void ContentDetailProvider::openDownloads(const QJSValue &done)
{
    // The coroutine gets a QPointer and the callback as parameters, so both live in its frame. The
    // callback is skipped once the provider is gone.
    fireAndForget([](QPointer<ContentDetailProvider> self, QJSValue done) -> QCoro::Task<> {
        const bool ok = self ? co_await self->fetchDownloadLinksIfNeeded(false) : false;
        if (self && done.isCallable())
            done.call({QJSValue(ok)});
    }(this, done), QStringLiteral("title page: download links"));
}

void ContentDetailProvider::retryDownloads()
{
    fireAndForget([](QPointer<ContentDetailProvider> self) -> QCoro::Task<> {
        if (self)
            co_await self->fetchDownloadLinksIfNeeded(true);
    }(this), QStringLiteral("title page: download links again"));
}

} // namespace lv
