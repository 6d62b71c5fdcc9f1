/*
 * Turns a subtitle file's bytes into cues sorted by start time and finds the text to show at a
 * moment. The bytes are decoded to text, the text is split into blocks at blank lines, and a block
 * with a timing line and some visible text gives one cue. The constructor sorts the cues, which
 * the binary search in textAt relies on.
 */
#include "subtitle_track.h"

#include "windows1256.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace lv {

namespace {

using std::chrono::milliseconds;

// Lines like 00:01:02,500 --> 00:01:03,250, hours optional, SubRip comma or WebVTT point.
const QRegularExpression &timingExpression()
{
    static const QRegularExpression re(QStringLiteral(
        R"((\d{1,2}:)?(\d{1,2}):(\d{1,2})[,.](\d{1,3})\s*-->\s*(\d{1,2}:)?(\d{1,2}):(\d{1,2})[,.](\d{1,3}))"));
    return re;
}

// Tags such as <i> or <font ...>, and override blocks such as {\an8}.
const QRegularExpression &markupExpression()
{
    static const QRegularExpression re(QStringLiteral(R"(<[^>]+>|\{\\[^}]*\})"));
    return re;
}

// Reads four groups from firstGroup on: hours, minutes, seconds, fraction. 01:02:03,5 gives ((1 *
// 60 + 2) * 60 + 3) * 1000 + 500 = 3723500 ms.
milliseconds timeOf(const QRegularExpressionMatch &match, int firstGroup)
{
    QString hours = match.captured(firstGroup);
    hours.chop(1); // its colon
    const qint64 h = hours.isEmpty() ? 0 : hours.toLongLong();
    const qint64 m = match.captured(firstGroup + 1).toLongLong();
    const qint64 s = match.captured(firstGroup + 2).toLongLong();
    // "5" is 500 ms, "05" is 50 ms.
    const qint64 fraction = match.captured(firstGroup + 3).leftJustified(3, QLatin1Char('0')).toLongLong();
    return milliseconds(((h * 60 + m) * 60 + s) * 1000 + fraction);
}

QString utf16(const QByteArray &bytes, bool littleEndian)
{
    // The two bytes of the mark are skipped: 7 bytes give (7 - 2) / 2 = 2 units. The caller has
    // checked that there are at least 2 bytes.
    const qsizetype units = (bytes.size() - 2) / 2; // a trailing odd byte is dropped
    QString text(units, Qt::Uninitialized);
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData()) + 2;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char a = data[2 * i], b = data[2 * i + 1];
        text[i] = QChar(char16_t(littleEndian ? (b << 8 | a) : (a << 8 | b)));
    }
    return text;
}

} // namespace

SubtitleTrack::SubtitleTrack(QList<SubtitleCue> cues)
    : m_cues(std::move(cues))
{
    // Stable, so cues with the same start keep the file's order, in which textAt joins them.
    std::stable_sort(m_cues.begin(), m_cues.end(),
                     [](const SubtitleCue &a, const SubtitleCue &b) { return a.start < b.start; });
}

QString SubtitleTrack::decode(const QByteArray &bytes)
{
    if (bytes.size() >= 2) {
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (first == 0xFF && second == 0xFE)
            return utf16(bytes, true);
        if (first == 0xFE && second == 0xFF)
            return utf16(bytes, false);
    }
    // Stateless: a sequence cut off at the end is an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // The decoder was told to keep the mark as a character, so it is taken off here.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // Older Persian files: the Arabic code page, with the Persian forms of yeh and kaf.
    text = decodeWindows1256(bytes);
    text.replace(QChar(0x064A), QChar(0x06CC));
    text.replace(QChar(0x0643), QChar(0x06A9));
    return text;
}

SubtitleTrack SubtitleTrack::parse(const QByteArray &bytes)
{
    return SubtitleTrack(parseText(decode(bytes)));
}

QList<SubtitleCue> SubtitleTrack::parseText(QString text)
{
    // Pairs go first; otherwise each \r\n would become two line breaks and look like a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Lines of nothing but spaces count as blank, and several blank lines in a row make one break.
    static const QRegularExpression blockBreak(QStringLiteral(R"(\n\s*\n)"));

    QList<SubtitleCue> cues;
    const QStringList blocks = text.split(blockBreak);
    for (const QString &block : blocks) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        qsizetype timingLine = -1;
        QRegularExpressionMatch timing;
        // The first timing line is looked for, so a cue number or name above it is passed over;
        // what follows the times on that line is ignored.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            timing = timingExpression().match(lines.at(i));
            if (timing.hasMatch()) {
                timingLine = i;
                break;
            }
        }
        if (timingLine < 0)
            continue; // such as the WebVTT header
        QStringList textLines;
        for (qsizetype i = timingLine + 1; i < lines.size(); ++i) {
            QString line = lines.at(i);
            line.remove(markupExpression());
            line = line.trimmed();
            if (!line.isEmpty())
                textLines.append(line);
        }
        if (textLines.isEmpty())
            continue;
        cues.append({timeOf(timing, 1), timeOf(timing, 5), textLines.join(QLatin1Char('\n'))});
    }
    return cues;
}

std::optional<QString> SubtitleTrack::textAt(milliseconds position) const
{
    // The first cue that starts after the position; the one before it is the last candidate.
    const auto after = std::upper_bound(m_cues.cbegin(), m_cues.cend(), position,
                                        [](milliseconds p, const SubtitleCue &cue) { return p < cue.start; });
    if (after == m_cues.cbegin())
        return std::nullopt;
    // With starts 0, 1000 and 2000 and position 1000, after is index 2 and last is 1: a cue
    // starting right at the position counts.
    const qsizetype last = (after - m_cues.cbegin()) - 1;
    QStringList texts;
    // With last = 5, cues 2 to 5 are tested. They are sorted by start, not by end, so an earlier
    // one may still be running.
    for (qsizetype i = qMax<qsizetype>(0, last - 3); i <= last; ++i) {
        const SubtitleCue &cue = m_cues.at(i);
        if (cue.start <= position && position < cue.end)
            texts.append(cue.text);
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(QLatin1Char('\n'));
}

} // namespace lv
