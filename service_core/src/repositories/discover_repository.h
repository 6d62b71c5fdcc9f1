#pragma once

#include "api/api_result.h"
#include "models/feed_models.h"
#include "models/paged.h"
#include "models/topic_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace lv {

class ApiClient;

// The home feed and the topics: the paged rows of the home tab, the topic
// groups of the archive tab and one topic page. Stateless.
class DiscoverRepository
{
public:
    explicit DiscoverRepository(ApiClient &api) : m_api(api) { }

    [[nodiscard]] QCoro::Task<ApiResult<Paged<HomeWidget>>> home(int page);
    [[nodiscard]] QCoro::Task<ApiResult<QList<TopicGroup>>> topics();
    // The slug goes into the path as one encoded segment, whatever it holds.
    [[nodiscard]] QCoro::Task<ApiResult<TopicPage>> topic(QString slug, int page = 1);

    // The readers of the answers' data; they throw ParseError. The topic page
    // comes without its has-more flag, which the envelope carries.
    static QList<HomeWidget> homeData(const QJsonValue &data);
    static QList<TopicGroup> topicsData(const QJsonValue &data);
    static TopicPage topicData(const QJsonValue &data);

private:
    ApiClient &m_api;
};

} // namespace lv
