#pragma once

#include "features/home/widget_feed.h"
#include "models/topic_models.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace lv {

// One topic page's feed: a WidgetFeed over the service's topic endpoint for
// one slug. The topic's header comes with the first page 1 that succeeds and
// is never cleared. Made and disposed by its page.
class TopicProvider : public WidgetFeed
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged)
    Q_PROPERTY(bool hasTopic READ hasTopic NOTIFY changed)
    Q_PROPERTY(QString topicTitle READ topicTitle NOTIFY changed)
    Q_PROPERTY(bool hasArchive READ hasArchive NOTIFY changed)
    // The search filters of the view-all button; empty without an archive link.
    Q_PROPERTY(QVariantMap archiveFilters READ archiveFilters NOTIFY changed)

public:
    using TopicFetch = std::function<QCoro::Task<ApiResult<TopicPage>>(QString slug, int page)>;

    explicit TopicProvider(QObject *parent = nullptr);
    TopicProvider(QString slug, TopicFetch fetch, QObject *parent = nullptr);
    ~TopicProvider() override;

    const QString &slug() const { return m_slug; }
    // Given once, before the first load.
    void setSlug(const QString &slug);
    const std::optional<TopicDetail> &topic() const { return m_topic; }
    bool hasTopic() const { return m_topic.has_value(); }
    QString topicTitle() const { return m_topic ? m_topic->title : QString(); }
    bool hasArchive() const { return m_topic && m_topic->archive; }
    QVariantMap archiveFilters() const;

Q_SIGNALS:
    void slugChanged();

protected:
    [[nodiscard]] QCoro::Task<ApiResult<FeedPage>> fetchPage(int page) override;

private:
    QString m_slug;
    TopicFetch m_fetch;
    std::optional<TopicDetail> m_topic;
};

} // namespace lv
