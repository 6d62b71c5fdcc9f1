/*
 * Fetches the home feed, the topic groups and single topic pages. Home rows and topic rows both
 * pass through parseWidgets, so a change there reaches both screens. Has-more lies outside the
 * data the readers see, so topic adds it after the answer, while home leaves the paging to _paged.
 */
#include "repositories/discover_repository.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "repositories/list_readers.h"

namespace lv {

QList<HomeWidget> DiscoverRepository::homeData(const QJsonValue &data)
{
    return parseWidgets(_map(data).value(QLatin1String("widgets")));
}

QList<TopicGroup> DiscoverRepository::topicsData(const QJsonValue &data)
{
    return _list(data, &TopicGroup::fromJson);
}

TopicPage DiscoverRepository::topicData(const QJsonValue &data)
{
    const QJsonObject object = _map(data);
    const StrictReader r(object, "TopicPage");
    // The page starts with no rows and has-more false; the topic is read before the widgets, so a
    // bad topic fails first.
    TopicPage page{r.object<TopicDetail>("topic"), {}, false};
    page.rows = parseWidgets(r.value("widgets"));
    return page;
}

QCoro::Task<ApiResult<Paged<HomeWidget>>> DiscoverRepository::home(int page)
{
    ApiRequest r = ApiRequest::get(QStringLiteral("/home"), {{QStringLiteral("page"), page}}, true);
    ApiClient::Reader<QList<HomeWidget>> reader = &homeData;
    co_return _paged(co_await m_api.send<QList<HomeWidget>>(std::move(r), std::move(reader)));
}

QCoro::Task<ApiResult<QList<TopicGroup>>> DiscoverRepository::topics()
{
    ApiRequest r = ApiRequest::get(QStringLiteral("/topics"));
    ApiClient::Reader<QList<TopicGroup>> reader = &topicsData;
    co_return co_await m_api.send<QList<TopicGroup>>(std::move(r), std::move(reader));
}

QCoro::Task<ApiResult<TopicPage>> DiscoverRepository::topic(QString slug, int page)
{
    const std::optional<QString> segment = pathSegment(slug);
    // A slug that cannot become a path segment ends the call with an error result before any
    // request is built, so the caller handles it like other failures.
    if (!segment)
        co_return ApiResult<TopicPage>(notAPathSegment(slug));
    ApiRequest r = ApiRequest::get(QStringLiteral("/topics/") + *segment, {{QStringLiteral("page"), page}});
    ApiClient::Reader<TopicPage> reader = &topicData;
    const ApiResult<TopicPage> result = co_await m_api.send<TopicPage>(std::move(r), std::move(reader));
    if (const auto *success = result.success()) {
        // A copy is needed because the result is const; without pagination in the envelope,
        // has-more ends up false.
        TopicPage done = success->data;
        done.hasMore = success->meta.pagination && success->meta.pagination->hasMore;
        co_return ApiSuccess<TopicPage>{std::move(done), success->meta};
    }
    co_return *result.error();
}

} // namespace lv
