#include "features/home/widget_feed.h"

#include "api/failure_text.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

#include <QSet>

#include <algorithm>

#include <chrono>

namespace lv {

qint64 WidgetFeed::systemNowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

WidgetFeed::WidgetFeed(QObject *parent, Now now)
    : PageScopedHolder(parent), m_rows(this), m_now(now ? std::move(now) : Now(&WidgetFeed::systemNowUs))
{
}

WidgetFeed::~WidgetFeed() = default;

void WidgetFeed::notify()
{
    if (!isDisposed())
        Q_EMIT changed();
}

void WidgetFeed::setRows(const QList<HomeWidget> &rows)
{
    m_rows.sync(rows);
}

QCoro::Task<> WidgetFeed::refreshed()
{
    const quint64 g = ++m_generation;
    m_loading = true;
    m_loadingMore = false;
    m_error.reset();
    m_loadMoreError.reset();
    notify();

    const auto self = guardThis(this);
    const ApiResult<FeedPage> result = co_await fetchPage(1);
    if (!self || m_generation != g)
        co_return;
    m_loading = false;
    if (const auto *ok = result.success()) {
        setRows(ok->data.widgets);
        m_firstPageCount = int(ok->data.widgets.size());
        m_page = 1;
        m_hasMore = ok->data.hasMore && !ok->data.widgets.isEmpty();
        m_lastRefreshUs = now();
    } else {
        m_error = FailureText::of(*result.failure());
    }
    notify();
}

QCoro::Task<> WidgetFeed::firstPageRefreshed()
{
    if (m_page == 0 || m_loading)
        co_return;
    const quint64 g = m_generation;
    const auto self = guardThis(this);
    const ApiResult<FeedPage> result = co_await fetchPage(1);
    if (!self || m_generation != g)
        co_return;
    const auto *ok = result.success();
    if (!ok)
        co_return;
    const QList<HomeWidget> &first = ok->data.widgets;
    QSet<QString> ids;
    for (const HomeWidget &row : first)
        ids.insert(row.id());
    QList<HomeWidget> next = first;
    const QList<HomeWidget> &current = widgets();
    for (qsizetype i = m_firstPageCount; i < current.size(); ++i)
        if (!ids.contains(current.at(i).id()))
            next.append(current.at(i));
    setRows(next);
    m_firstPageCount = int(first.size());
    m_lastRefreshUs = now();
    notify();
}

QCoro::Task<> WidgetFeed::loadedMore()
{
    if (!m_hasMore || m_loading || m_loadingMore || m_page == 0)
        co_return;
    const int p = m_page;
    const quint64 g = m_generation;
    m_loadingMore = true;
    m_loadMoreError.reset();
    notify();

    const auto self = guardThis(this);
    const ApiResult<FeedPage> result = co_await fetchPage(p + 1);
    if (!self || m_generation != g)
        co_return;
    m_loadingMore = false;
    if (const auto *ok = result.success()) {
        const QList<HomeWidget> &more = ok->data.widgets;
        QSet<QString> listed;
        for (const HomeWidget &row : widgets())
            listed.insert(row.id());
        QList<HomeWidget> next = widgets();
        for (const HomeWidget &row : more)
            if (!listed.contains(row.id()))
                next.append(row);
        setRows(next);
        m_page = p + 1;
        m_hasMore = ok->data.hasMore && !more.isEmpty();
    } else {
        m_loadMoreError = FailureText::of(*result.failure());
    }
    notify();
}

void WidgetFeed::refresh()
{
    fireAndForget(refreshed(), QStringLiteral("feed: refresh"));
}

void WidgetFeed::refreshFirstPage()
{
    fireAndForget(firstPageRefreshed(), QStringLiteral("feed: first page"));
}

void WidgetFeed::loadMore()
{
    fireAndForget(loadedMore(), QStringLiteral("feed: next page"));
}

void WidgetFeed::updateWidgets(const std::function<QList<HomeWidget>(const QList<HomeWidget> &)> &transform)
{
    const int n = count();
    setRows(transform(widgets()));
    const int m = count();
    if (m < n)
        m_firstPageCount = std::clamp(m_firstPageCount - (n - m), 0, m);
    notify();
}

void WidgetFeed::reset()
{
    ++m_generation;
    setRows({});
    m_loading = false;
    m_loadingMore = false;
    m_hasMore = false;
    m_error.reset();
    m_loadMoreError.reset();
    m_lastRefreshUs.reset();
    m_page = 0;
    m_firstPageCount = 0;
    notify();
}

} // namespace lv
