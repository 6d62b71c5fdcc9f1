#pragma once

#include "models/episode_list_models.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lv {

// The seasons as they travel through the shell's page stack: one map per
// season, in the list's order ("season_title", "number", "episodes").
QList<QVariantMap> seasonMaps(const EpisodeList &list);

// Fetches a series' episode list and asks the shell to open its episodes page,
// or shows a toast by `context` (only while it exists) when no episode is out
// yet or the request fails.
[[nodiscard]] QCoro::Task<> openSeriesEpisodes(QPointer<QObject> context, QString poster, qint64 seriesId,
                                               QString title, std::optional<QString> titleEn = std::nullopt);

} // namespace lv
