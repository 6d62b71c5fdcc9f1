#pragma once

#include "models/strict_reader.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace lv {

// A link to the filtered catalogue: the search page opened with filters.
struct ArchiveLink
{
    QString scope;
    QString title;
    std::optional<QString> sort;
    std::optional<QString> order;
    bool freeOnly = false;

    static ArchiveLink fromJson(const QJsonObject &json);
    bool operator==(const ArchiveLink &) const = default;
};

enum class ActionType { none, content, topic, archive, url };

const EnumTable<ActionType> &actionTypeTable();
QString textForm(ActionType type); // "ActionType.topic"

// The click target the service attaches to banners and notifications. Only the
// value that belongs to the type is used.
struct LvAction
{
    ActionType type = ActionType::none;
    std::optional<qint64> contentId;
    std::optional<QString> topicSlug;
    std::optional<ArchiveLink> archive;
    std::optional<QString> url;

    static LvAction fromJson(const QJsonObject &json);
    // An absent or null action is the action of type none.
    static LvAction read(const StrictReader &reader, const char *key);
    bool operator==(const LvAction &) const = default;
};

} // namespace lv
