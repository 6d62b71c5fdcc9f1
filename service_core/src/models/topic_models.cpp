/*
 * Reads a topic group and the header of a topic page from JSON, keeping a few keys and checking
 * the others through the same StrictReader.
 */
#include "models/topic_models.h"

namespace lv {

TopicGroup TopicGroup::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "TopicGroup");
    TopicGroup g;
    r.integer("id");
    g.slug = r.text("slug");
    g.title = r.text("title");
    r.optText("image_url");
    g.children = r.objectsOr<TopicCard>("children");
    return g;
}

TopicDetail TopicDetail::fromJson(const QJsonObject &json)
{
    const StrictReader r(json, "TopicDetail");
    TopicDetail t;
    // The id and slug are not kept, so a caller must remember which topic it asked for.
    r.integer("id");
    r.text("slug");
    t.title = r.text("title");
    r.optText("image_url");
    r.optText("description");
    r.optText("cover_url");
    r.optObject<TopicCard>("parent");
    r.objectsOr<TopicCard>("children");
    t.archive = r.optObject<ArchiveLink>("archive");
    return t;
}

} // namespace lv
