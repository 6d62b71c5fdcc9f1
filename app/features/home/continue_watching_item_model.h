#pragma once

#include "models/title_card_models.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace lv {

// One progress card of continue watching (the tab's grid and the home row).
struct ContinueWatchingItemModel
{
    Q_GADGET
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(qint64 contentId MEMBER contentId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString posterUrl MEMBER posterUrl CONSTANT)
    Q_PROPERTY(qint64 watchedMinutes MEMBER watchedMinutes CONSTANT)
    Q_PROPERTY(qint64 progressPercent MEMBER progressPercent CONSTANT)
    Q_PROPERTY(QVariant season READ seasonValue CONSTANT)
    Q_PROPERTY(QVariant episode READ episodeValue CONSTANT)
    // What the card is built with: the percent as 0 … 1, clamped.
    Q_PROPERTY(double progress READ progress CONSTANT)
    // The series chip's text, empty when the card shows none.
    Q_PROPERTY(QString episodeChip READ episodeChip CONSTANT)

public:
    QString type; // "series", else "movie"
    qint64 contentId = 0;
    QString title;
    QString posterUrl;
    qint64 watchedMinutes = 0;
    qint64 progressPercent = 0;
    std::optional<qint64> season;
    std::optional<qint64> episode;

    static ContinueWatchingItemModel fromV3(const ContinueItem &item);

    QVariant seasonValue() const { return season ? QVariant(*season) : QVariant(); }
    QVariant episodeValue() const { return episode ? QVariant(*episode) : QVariant(); }
    double progress() const;
    QString episodeChip() const;

    friend bool operator==(const ContinueWatchingItemModel &, const ContinueWatchingItemModel &) = default;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::ContinueWatchingItemModel)
