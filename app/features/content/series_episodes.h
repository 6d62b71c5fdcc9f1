#pragma once

#include "models/episode_list_models.h"
#include "models/title_card_models.h"
#include "models/title_detail_models.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace lv {

// The seasons as they travel through the shell's page stack: one map per
// season, in the list's order ("season_title", "number", "episodes").
QList<QVariantMap> seasonMaps(const EpisodeList &list);

// The signed-in user's progress by (season, episode): every entry of the title
// state that names both, a later entry replacing an earlier one.
using EpisodeKey = std::pair<qint64, qint64>;
using EpisodeProgressIndex = QHash<EpisodeKey, EpisodeProgress>;
EpisodeProgressIndex progressIndex(const TitleState &state);

// One row of the episodes page as it is shown.
struct EpisodeRow
{
    qint64 episodeNumber = 0;
    QString label;
    bool watched = false;
    // The badge after the label; empty when unwatched.
    QString badge;
    // The bar along the row's bottom edge, 0..1.
    double bar = 0;

    // Row `index` of a season's "episodes" list, with its progress if any.
    static EpisodeRow of(const QVariantMap &episode, int index, const std::optional<EpisodeProgress> &progress);
    bool operator==(const EpisodeRow &) const = default;
};

// Fetches a series' episode list and asks the shell to open its episodes page,
// or shows a toast by `context` (only while it exists) when no episode is out
// yet or the request fails.
[[nodiscard]] QCoro::Task<> openSeriesEpisodes(QPointer<QObject> context, QString poster, qint64 seriesId,
                                               QString title, std::optional<QString> titleEn = std::nullopt);

} // namespace lv
