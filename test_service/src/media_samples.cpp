/*
 * Fills one folder with sample clips and subtitle files, keeping those that already exist.
 * prepare() writes the subtitles first and then runs ffmpeg for the clips; that order matters
 * because the smaller clip embeds the UTF-8 subtitle file as its text track. An existing file is
 * taken as finished, so each one is built under another name and moved into place only when
 * complete. The first failure ends prepare() with a message in m_error.
 */
#include "media_samples.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>

namespace lv::testservice {

namespace {

// Cues every four seconds, long enough to be seen at any seek target.
QString subripText(const QString &firstLine)
{
    QString text;
    // Twenty seconds give five cues, starting at 0, 4, 8, 12 and 16. The second reads
    // "00:00:04,000 --> 00:00:07,500". The minutes are fixed at 00, so this form holds only for
    // clips of up to a minute.
    for (int i = 0; i < MediaSamples::kClipSeconds / 4; ++i) {
        const int start = i * 4;
        text += QStringLiteral("%1\r\n00:00:%2,000 --> 00:00:%3,500\r\n%4 %1\r\n\r\n")
                    .arg(i + 1)
                    .arg(start, 2, 10, QLatin1Char('0'))
                    .arg(start + 3, 2, 10, QLatin1Char('0'))
                    .arg(firstLine);
    }
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and commit() renames it. After a short write commit()
    // is skipped, so no partial file appears at the path.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

MediaSamples::MediaSamples(QString folder)
    : m_folder(std::move(folder))
{
}

QString MediaSamples::path(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

QString MediaSamples::clip360() const { return path(QStringLiteral("clip-360.mp4")); }
QString MediaSamples::clip720() const { return path(QStringLiteral("clip-720.mp4")); }
QString MediaSamples::subtitleUtf8() const { return path(QStringLiteral("subtitle-utf8.srt")); }
QString MediaSamples::subtitleUtf16() const { return path(QStringLiteral("subtitle-utf16.srt")); }
QString MediaSamples::subtitleWindows1256() const { return path(QStringLiteral("subtitle-cp1256.srt")); }

// Has to match the first cue of subripText(): the words prepare() passes in, a space and the cue
// number 1. Change them together.
QString MediaSamples::firstCueText()
{
    // "salaam, yek" with Persian yeh and keheh.
    return QString::fromUtf16(u"\u0633\u0644\u0627\u0645 \u06CC\u06A9 1");
}

bool MediaSamples::prepare()
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot make %1").arg(m_folder);
        return false;
    }
    const QString persian = QString::fromUtf16(u"\u0633\u0644\u0627\u0645 \u06CC\u06A9");
    const QString utf8Text = subripText(persian);
    // The three leading bytes are the UTF-8 byte order mark. The return below uses a comma
    // expression to set the error and yield false in one statement.
    if (!QFileInfo::exists(subtitleUtf8()) && !writeFile(subtitleUtf8(), "\xEF\xBB\xBF" + utf8Text.toUtf8()))
        return m_error = QStringLiteral("cannot write %1").arg(subtitleUtf8()), false;
    if (!QFileInfo::exists(subtitleUtf16())) {
        // Starts with the little-endian mark. The loop then writes the low byte first on any host,
        // so U+06CC becomes CC 06.
        QByteArray bytes("\xFF\xFE");
        for (const QChar c : utf8Text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        if (!writeFile(subtitleUtf16(), bytes))
            return m_error = QStringLiteral("cannot write %1").arg(subtitleUtf16()), false;
    }
    if (!QFileInfo::exists(subtitleWindows1256())) {
        // The same words in the Arabic code page: seen, lam, alef, meem; Arabic yeh (0xED), Arabic kaf (0xDF).
        QByteArray bytes = subripText(QStringLiteral("@@")).toLatin1();
        // The cues are built around an ASCII placeholder because Latin-1 cannot hold the Arabic
        // letters. Swapping in the code-page bytes afterwards leaves the digits and punctuation
        // alone, which are the same in both encodings.
        bytes.replace("@@", "\xD3\xE1\xC7\xE3 \xED\xDF");
        if (!writeFile(subtitleWindows1256(), bytes))
            return m_error = QStringLiteral("cannot write %1").arg(subtitleWindows1256()), false;
    }
    // A clip that exists is not made again, so changed ffmpeg arguments take effect only once the
    // old file is deleted. If the first clip fails, the second is not tried.
    return (QFileInfo::exists(clip360()) || makeClip(clip360(), size360(), true))
        && (QFileInfo::exists(clip720()) || makeClip(clip720(), size720(), false));
}

// Encodes into a file named after the target and the process id, such as
// "clip-360.mp4.4711.part.mp4", then renames it. The name ends in .mp4 because ffmpeg picks the
// container from the extension, and it lies beside the target because a rename cannot cross file
// systems.
bool MediaSamples::makeClip(const QString &target, QSize size, bool withTextTrack)
{
    const QString seconds = QString::number(kClipSeconds);
    // Parallel test processes may make the same file; each writes its own first.
    const QString partial = target + QStringLiteral(".%1.part.mp4").arg(QCoreApplication::applicationPid());
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(size.width()).arg(size.height()).arg(seconds),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds)};
    // This has to be the third input: the -map options count inputs in order, with the picture as
    // 0, the tone as 1 and the subtitles as 2.
    if (withTextTrack)
        args << QStringLiteral("-i") << subtitleUtf8();
    args << QStringLiteral("-map") << QStringLiteral("0:v") << QStringLiteral("-map") << QStringLiteral("1:a");
    if (withTextTrack)
        args << QStringLiteral("-map") << QStringLiteral("2:s") << QStringLiteral("-c:s") << QStringLiteral("mov_text")
             << QStringLiteral("-metadata:s:s:0") << QStringLiteral("language=per");
    // A key frame every second keeps seeks short.
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-g") << QStringLiteral("25")
         << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k")
         << QStringLiteral("-movflags") << QStringLiteral("+faststart") << partial;
    QProcess ffmpeg;
    // ffmpeg reports errors on standard error; merging the channels lets readAll() pick them up
    // for the message.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForStarted(5000)) {
        m_error = QStringLiteral("ffmpeg could not be started");
        return false;
    }
    // Allows two minutes for the encoding. The exit code means something only after a normal exit,
    // so a crash is tested for first.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        m_error = QStringLiteral("ffmpeg failed: %1").arg(QString::fromLocal8Bit(ffmpeg.readAll()));
        QFile::remove(partial);
        return false;
    }
    // One step that replaces the file: tests making the same clip at once each
    // put a whole copy in place, never removing one another's.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        // The process id in the name means no later run is sure to overwrite this file, so it is
        // removed here.
        QFile::remove(partial);
        m_error = QStringLiteral("cannot move %1 into place").arg(partial);
        return false;
    }
    return true;
}

} // namespace lv::testservice
