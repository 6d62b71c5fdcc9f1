#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace lv {

struct SubtitleCue
{
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0}; // first moment the cue is no longer shown
    QString text;                     // markup removed, lines joined by '\n'

    friend bool operator==(const SubtitleCue &, const SubtitleCue &) = default;
};

// The timed cues of one SubRip or WebVTT file, sorted by start (cues may overlap).
class SubtitleTrack
{
public:
    SubtitleTrack() = default;
    explicit SubtitleTrack(QList<SubtitleCue> cues);

    // Never fails on content: what cannot be read gives fewer or no cues.
    static SubtitleTrack parse(const QByteArray &bytes);
    // UTF-16 with a byte-order mark, strict UTF-8, else Windows-1256.
    static QString decode(const QByteArray &bytes);

    const QList<SubtitleCue> &cues() const { return m_cues; }

    // The running cues' texts at a position; looks at no more than four cues.
    std::optional<QString> textAt(std::chrono::milliseconds position) const;

private:
    static QList<SubtitleCue> parseText(QString text);

    QList<SubtitleCue> m_cues;
};

} // namespace lv
