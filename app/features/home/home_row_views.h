#pragma once

#include "features/home/archive_info.h"
#include "features/home/continue_watching_item_model.h"
#include "features/home/hero_item_model.h"
#include "features/home/image_slide_item.h"
#include "features/home/post_item.h"
#include "features/home/taxonomy_item.h"
#include "models/feed_models.h"

#include <QList>
#include <QString>

#include <optional>

namespace lv {

// What the row factory builds each row view with.
namespace RowViews {
QList<PostItem> cards(const ContentRowWidget &row);
QList<PostItem> updates(const SeriesUpdatesWidget &row);
std::optional<ArchiveInfo> archive(const std::optional<ArchiveLink> &link);
QList<TaxonomyItem> terms(const TermRowWidget &row);
QList<TaxonomyItem> topics(const TopicRowWidget &row);
// The filter key of tiles that have neither topic nor archive.
QString taxonomy(const TermRowWidget &row);
QList<HeroItemModel> heroes(const HeroWidget &row);
QList<ImageSlideItem> slides(const ImageSliderWidget &row);
QList<ContinueWatchingItemModel> continueItems(const ContinueWatchingWidget &row);
// Poster and wide rows are drawn alike; only ranked ones are larger.
bool ranked(const ContentRowWidget &row);
} // namespace RowViews

} // namespace lv
