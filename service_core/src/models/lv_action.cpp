/*
 * Reads archive links and click actions through a StrictReader labelled with the model's name.
 * Actions nest an optional archive link, and other models take their action through
 * LvAction::read.
 */
#include "models/lv_action.h"

namespace lv {

ArchiveLink ArchiveLink::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "ArchiveLink");
    ArchiveLink link;
    link.scope = r.text("scope");
    link.title = r.text("title");
    link.sort = r.optText("sort");
    link.order = r.optText("order");
    link.freeOnly = r.boolean("free_only", false);
    return link;
}

const EnumTable<ActionType> &actionTypeTable()
{
    // The texts here are the words used in the JSON, and textForm() reuses them, so changing one
    // changes both.
    static const EnumTable<ActionType> table{{
        {ActionType::none, QStringLiteral("none")},
        {ActionType::content, QStringLiteral("content")},
        {ActionType::topic, QStringLiteral("topic")},
        {ActionType::archive, QStringLiteral("archive")},
        {ActionType::url, QStringLiteral("url")},
    }};
    return table;
}

QString textForm(ActionType type)
{
    return QStringLiteral("ActionType.") + actionTypeTable().wireOf(type);
}

LvAction LvAction::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "LvAction");
    LvAction action;
    action.type = r.enumeration("type", actionTypeTable(), ActionType::none, ActionType::none);
    // Every target is read whatever the type says, so choosing the one that matches the type is
    // left to the user of the action.
    action.contentId = r.optInteger("content_id");
    action.topicSlug = r.optText("topic_slug");
    action.archive = r.optObject<ArchiveLink>("archive");
    action.url = r.optText("url");
    return action;
}

LvAction LvAction::read(const StrictReader &reader, const char *key)
{
    // With no object under the key, the default action is returned; its type is none and its
    // targets are empty, so callers need no null test.
    return reader.optObject<LvAction>(key).value_or(LvAction{});
}

} // namespace lv
