#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace lv {

// What to play: a film, or an episode of a series (the series' id).
struct PlaybackRequest
{
    Q_GADGET
    Q_PROPERTY(qint64 contentId MEMBER contentId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)

public:
    qint64 contentId = 0;
    QString title;
    std::optional<int> season;  // none: a film, or the resume point chooses
    std::optional<int> episode;

    friend bool operator==(const PlaybackRequest &, const PlaybackRequest &) = default;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::PlaybackRequest)
