#pragma once

#include "models/feed_models.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// One group of topics: one tab of the archive tab.
struct TopicGroup
{
    QString slug;
    QString title;
    QList<TopicCard> children; // the subtopics, in order

    static TopicGroup fromJson(const QJsonObject &json);
};

// The header of a topic page.
struct TopicDetail
{
    QString title;
    std::optional<ArchiveLink> archive; // the topic's catalogue view

    static TopicDetail fromJson(const QJsonObject &json);
};

// One page of a topic: its header, its rows and whether more rows follow.
struct TopicPage
{
    TopicDetail topic;
    QList<HomeWidget> rows;
    bool hasMore = false;
};

} // namespace lv
