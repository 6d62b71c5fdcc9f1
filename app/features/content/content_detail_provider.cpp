/*
 * Loads a title page with parallel requests, merges the answers into one view model and merges
 * again after a purchase or a closed player. The raw answers stay in m_apiDetail, m_credits and
 * m_related, so a later pass can fetch just what may have changed and hand the rest to rebuild()
 * again. fetchDetail() clears the page before filling it, while reloadAccess() and refreshState()
 * do nothing until a first detail has arrived. Each of them checks that the object is alive and
 * not disposed before it stores an answer.
 */
#include "features/content/content_detail_provider.h"

#include "api/failure_text.h"
#include "auth/auth_session.h"
#include "core/lv/lv.h"
#include "features/auth/auth_provider.h"
#include "features/profile/payment_controller.h"
#include "playback_events.h"
#include "repositories/content_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

namespace lv {

namespace {

bool signedIn()
{
    return Lv::services().session().state().isSignedIn();
}

// A failure becomes nullopt, so missing credits, related titles or state leave the page usable
// without them.
template<typename T>
std::optional<T> dataOf(const ApiResult<T> &result)
{
    if (const auto *success = result.success())
        return success->data;
    return std::nullopt;
}

} // namespace

ContentDetailProvider::ContentDetailProvider(QObject *parent) : ContentDetailProvider(nullptr, parent) { }

ContentDetailProvider::ContentDetailProvider(AuthProvider *auth, QObject *parent)
    : PageScopedHolder(parent), m_auth(auth), m_commentPages([this](int page) { return fetchCommentPage(page); })
{
    // The cards follow the pages by id, so a card that stays keeps its focus.
    connect(&m_commentPages, &PagedListModel::changed, this, [this] {
        m_commentList.setComments(m_commentPages.items());
        // The two loading flags exclude each other: if the pages report both loading and
        // loadingMore, the views get false and true.
        m_commentFlags = {m_commentPages.loading() && !m_commentPages.loadingMore(), m_commentPages.loadingMore(),
                          m_commentPages.hasMore()};
        safeNotify();
    });
    // The signal comes from a shared object and may concern another title, hence the id check.
    m_playbackClosed = connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, this, [this](qint64 contentId) {
        if (m_detail && m_detail->id == contentId)
            fireAndForget(refreshState(), QStringLiteral("title page: refresh the title state"));
    });
    m_purchased = connect(&PaymentEvents::instance(), &PaymentEvents::completed, this, [this] {
        fireAndForget(reloadAccess(), QStringLiteral("title page: reload after a purchase"));
    });
}

ContentDetailProvider::~ContentDetailProvider() = default;

AuthProvider *ContentDetailProvider::auth() const
{
    // The fallback also covers a passed provider that has since been destroyed, because the
    // QPointer is null then.
    return m_auth ? m_auth.data() : &AuthProvider::instance();
}

void ContentDetailProvider::requestDetail(qint64 contentId)
{
    fireAndForget(fetchDetail(contentId), QStringLiteral("title page: load"));
}

void ContentDetailProvider::safeNotify()
{
    if (!isDisposed())
        Q_EMIT changed();
}

void ContentDetailProvider::disposed()
{
    // Disposal can come before destruction. Without these disconnects a closed player or a
    // purchase would still start requests for a page that is gone.
    disconnect(m_playbackClosed);
    disconnect(m_purchased);
    m_commentPages.abandon();
}

// Needs m_apiDetail to be set, since it is dereferenced unchecked. A nullopt state means signed
// out or no answer.
void ContentDetailProvider::rebuild(const std::optional<TitleState> &state)
{
    setDetail(ContentDetailModel::fromV3(*m_apiDetail, m_credits, m_related, state));
}

void ContentDetailProvider::setDetail(std::optional<ContentDetailModel> detail)
{
    // A reload that brings the same title changes nothing in the views.
    if (detail == m_detail)
        return;
    m_detail = std::move(detail);
    const ContentDetailModel shown = m_detail.value_or(ContentDetailModel());
    // The lists are updated before detailChanged(), so a handler that reads them finds the new
    // title's rows. Without a detail they take the lists of a default model.
    m_castModel.update(shown.cast);
    m_relatedModel.update(shown.related);
    m_collectionModel.update(shown.collections);
    m_dubStudioModel.update(shown.dubStudios);
    if (!isDisposed())
        Q_EMIT detailChanged();
}

QCoro::Task<> ContentDetailProvider::fetchDetail(qint64 contentId)
{
    // A failed load leaves m_detail empty, so asking for the same id again passes this check and
    // retries.
    if (m_detail && m_detail->id == contentId)
        co_return;
    m_isLoading = true;
    m_error.reset();
    setDetail(std::nullopt);
    {
        // One notification for the whole skeleton.
        const QSignalBlocker quiet(m_commentPages);
        m_commentPages.clear();
    }
    // The blocker also silenced the handler that copies cards and flags, so both are reset by hand
    // here.
    m_commentList.setComments({});
    m_commentFlags = {};
    setDownloadLinks({}, {});
    m_downloadsLoaded = false;
    m_downloadsAvailable = true;
    m_downloadFailure.reset();
    safeNotify();

    const auto repository = Lv::read(contentRepositoryProvider);
    const bool withState = signedIn();
    // All four go out together; the page waits for every one.
    auto detailTask = repository->detail(contentId);
    auto creditsTask = repository->credits(contentId);
    auto relatedTask = repository->related(contentId);
    std::optional<QCoro::Task<ApiResult<TitleState>>> stateTask;
    if (withState)
        stateTask.emplace(repository->titleState(contentId));

    // Taken before the first suspension, because the page can be destroyed while the answers are
    // awaited.
    const auto self = guardThis(this);
    // QCoro tasks run from the moment they are called, so awaiting them in turn costs only the
    // slowest: 300, 200 and 400 ms take about 400, not 900.
    const ApiResult<ContentDetail> detail = co_await std::move(detailTask);
    const ApiResult<Credits> credits = co_await std::move(creditsTask);
    const ApiResult<RelatedContent> related = co_await std::move(relatedTask);
    std::optional<TitleState> state;
    if (stateTask)
        state = dataOf(co_await std::move(*stateTask));
    // The guard goes first, as isDisposed() may not be called on a destroyed object.
    if (!self || isDisposed())
        co_return;

    if (const auto *success = detail.success()) {
        m_apiDetail = success->data;
        m_credits = dataOf(credits);
        m_related = dataOf(related);
        rebuild(state);
        // Comments are asked for only after the detail succeeded, and the page does not wait for
        // them.
        m_commentPages.reload();
    } else {
        m_error = FailureText::of(*detail.failure());
    }
    m_isLoading = false;
    safeNotify();
}

QCoro::Task<> ContentDetailProvider::reloadAccess()
{
    if (!m_apiDetail)
        co_return;
    const qint64 id = m_apiDetail->id;
    const auto repository = Lv::read(contentRepositoryProvider);
    auto detailTask = repository->detail(id);
    auto stateTask = repository->titleState(id);
    const auto self = guardThis(this);
    const ApiResult<ContentDetail> detail = co_await std::move(detailTask);
    const ApiResult<TitleState> state = co_await std::move(stateTask);
    if (!self || isDisposed())
        co_return;
    // A failed detail keeps the title on screen and sets no error.
    if (const auto *success = detail.success()) {
        m_apiDetail = success->data;
        rebuild(dataOf(state));
    }
    safeNotify();
    // Links are fetched again only if they had been loaded before, and after the notification, so
    // the page shows its new access first.
    if (m_downloadsLoaded)
        co_await loadDownloads();
}

QCoro::Task<> ContentDetailProvider::refreshState()
{
    if (!m_apiDetail || !signedIn())
        co_return;
    const auto repository = Lv::read(contentRepositoryProvider);
    const auto self = guardThis(this);
    const ApiResult<TitleState> state = co_await repository->titleState(m_apiDetail->id);
    // A failed answer keeps the state already shown instead of rebuilding without one.
    if (!self || isDisposed() || !state.isSuccess())
        co_return;
    rebuild(state.success()->data);
    safeNotify();
}

} // namespace lv
