/*
 * Feeds the pages of one topic to WidgetFeed through a replaceable fetch function, which defaults
 * to the discover repository. Page 1 also leaves its topic header in m_topic, and the archive
 * filters are derived from that. Changing the slug only stores it and emits slugChanged; no load
 * starts here.
 */
#include "features/home/topic_provider.h"

#include "core/lv/lv.h"
#include "features/home/archive_info.h"
#include "repositories/discover_repository.h"
#include "support/this_guard.h"

namespace lv {

namespace {

QCoro::Task<ApiResult<TopicPage>> topicFromService(QString slug, int page)
{
    // The coroutine's own shared_ptr keeps the repository alive while the request is suspended.
    const std::shared_ptr<DiscoverRepository> repository = Lv::read(discoverRepositoryProvider);
    co_return co_await repository->topic(std::move(slug), page);
}

} // namespace

TopicProvider::TopicProvider(QObject *parent) : TopicProvider(QString(), {}, parent) { }

TopicProvider::TopicProvider(QString slug, TopicFetch fetch, QObject *parent)
    : WidgetFeed(parent), m_slug(std::move(slug)), m_fetch(fetch ? std::move(fetch) : TopicFetch(&topicFromService))
{
}

TopicProvider::~TopicProvider() = default;

void TopicProvider::setSlug(const QString &slug)
{
    if (slug == m_slug)
        return;
    m_slug = slug;
    Q_EMIT slugChanged();
}

QVariantMap TopicProvider::archiveFilters() const
{
    if (!hasArchive())
        return {};
    return ArchiveInfo::fromLink(*m_topic->archive).filters;
}

QCoro::Task<ApiResult<WidgetFeed::FeedPage>> TopicProvider::fetchPage(int page)
{
    // The provider may be destroyed during the await, so the guard is taken before it and checked
    // before m_topic is touched.
    const auto self = guardThis(this);
    const ApiResult<TopicPage> result = co_await m_fetch(m_slug, page);
    // The header is taken before the feed decides whether the answer still counts.
    if (self && page == 1) {
        // A failed first page leaves the previous header in place.
        if (const auto *ok = result.success())
            m_topic = ok->data.topic;
    }
    co_return result.map([](const TopicPage &p) { return FeedPage{p.hasMore, p.rows}; });
}

} // namespace lv
