#pragma once

#include <QSize>
#include <QString>

namespace lv::testservice {

// Sample media made with the ffmpeg command line into one folder and reused
// from it: H.264/AAC clips (fast-start MP4) with a moving test picture, one
// with an embedded text track, and one subtitle file in each encoding the
// player reads. Nothing is committed; the folder is usually in the build tree.
class MediaSamples
{
public:
    static constexpr int kClipSeconds = 20;

    explicit MediaSamples(QString folder);

    // Makes the files that are missing. False with error() set when ffmpeg fails.
    bool prepare();
    QString error() const { return m_error; }

    // 640x360 with a Persian text track ("per", ids 1) and 1280x720 without one.
    QString clip360() const;
    QString clip720() const;
    static QSize size360() { return {640, 360}; }
    static QSize size720() { return {1280, 720}; }

    // The same cues as SubRip in UTF-8, in UTF-16 little-endian with its mark,
    // and in Windows-1256 (Arabic yeh and kaf, which readers turn Persian).
    QString subtitleUtf8() const;
    QString subtitleUtf16() const;
    QString subtitleWindows1256() const;
    // The first cue's text as the embedded track and the UTF-8 file carry it.
    static QString firstCueText();

private:
    bool makeClip(const QString &path, QSize size, bool withTextTrack);
    QString path(const QString &name) const;

    QString m_folder;
    QString m_error;
};

} // namespace lv::testservice
