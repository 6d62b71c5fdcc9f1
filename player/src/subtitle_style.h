#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace lv {

class SubtitleStyleEnums
{
    Q_GADGET
public:
    enum class Background { None, Shadow, Box };
    Q_ENUM(Background)
};
using SubtitleBackground = SubtitleStyleEnums::Background;

// The stored look of subtitles (preference "player.subtitle_style").
struct SubtitleStyle
{
    static constexpr double kMinSize = 14.0;
    static constexpr double kMaxSize = 36.0;
    static constexpr double kMaxBottom = 0.3;

    double size = 22.0;
    quint32 color = 0xFFFFFFFFu; // ARGB
    SubtitleBackground background = SubtitleBackground::Shadow;
    double bottom = 0.06;                // offset from the bottom, as a fraction
    std::chrono::milliseconds delay{0};  // positive: subtitles show later

    // Never fails: what cannot be read gives the default style.
    static SubtitleStyle fromJson(const QString &text);
    // Keys in the order size, color, background, bottom, delay.
    QString toJson() const;
    SubtitleStyle copyWith(std::chrono::milliseconds newDelay) const;

    static QString backgroundName(SubtitleBackground background);

    friend bool operator==(const SubtitleStyle &, const SubtitleStyle &) = default;
};

} // namespace lv
