/*
 * Converts each message to a flat list of fields and back. In every class the three functions
 * share one order: position i in fieldNames() names element i of fields() and index i in
 * fromFields(). The names serve the reader and are not part of the list, so a changed order alters
 * the format itself and has to be made in all three places and on the host. fromFields() fills a
 * local message and checks the reader once at the end, so callers get a complete message or none.
 */
#include "media3_messages.h"

namespace lv {

QStringList MediaSourceMessage::fieldNames() const
{
    return {QStringLiteral("url"), QStringLiteral("downloadId"), QStringLiteral("audioUrl"),
            QStringLiteral("startMs"), QStringLiteral("title"), QStringLiteral("subtitle")};
}

// Absent optionals still take up a slot, so the list has six elements whatever is set and startMs
// stays at index 3.
ChannelList MediaSourceMessage::fields() const
{
    return {url, downloadId, audioUrl, startMs, title, subtitle};
}

std::optional<MediaSourceMessage> MediaSourceMessage::fromFields(const ChannelList &fields, QString *error)
{
    MediaSourceMessage message;
    // The name and field names are virtual members, so they are taken from the still empty
    // message; the reader gets them along with the list.
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    message.url = read.text(0);
    message.downloadId = read.optionalText(1);
    message.audioUrl = read.optionalText(2);
    message.startMs = read.integer(3);
    message.title = read.optionalText(4);
    message.subtitle = read.optionalText(5);
    // One check after all the reads is enough, because the message is not handed out before it. If
    // a field failed, the partly filled message is discarded here.
    if (!read.ok()) {
        // Callers that only need to know whether reading worked may pass no error pointer.
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

// Thirteen names, matching indexes 0 to 12 in fromFields().
QStringList PlayerStateMessage::fieldNames() const
{
    return {QStringLiteral("playerId"), QStringLiteral("positionMs"), QStringLiteral("durationMs"),
            QStringLiteral("bufferedMs"), QStringLiteral("playing"), QStringLiteral("buffering"),
            QStringLiteral("ended"), QStringLiteral("videoWidth"), QStringLiteral("videoHeight"),
            QStringLiteral("errorCode"), QStringLiteral("errorMessage"), QStringLiteral("httpStatus"),
            QStringLiteral("cueText")};
}

// Milliseconds and pixel sizes go out as 64-bit integers; Media3Engine::snapshotOf() converts them
// to durations and int.
ChannelList PlayerStateMessage::fields() const
{
    return {playerId, positionMs, durationMs, bufferedMs, playing, buffering, ended, videoWidth, videoHeight,
            errorCode, errorMessage, httpStatus, cueText};
}

std::optional<PlayerStateMessage> PlayerStateMessage::fromFields(const ChannelList &fields, QString *error)
{
    PlayerStateMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    // Indexes 0 to 8 are required, so a state without a position or size is rejected as a whole
    // rather than read as 0.
    message.playerId = read.integer(0);
    message.positionMs = read.integer(1);
    message.durationMs = read.integer(2);
    message.bufferedMs = read.integer(3);
    message.playing = read.flag(4);
    message.buffering = read.flag(5);
    message.ended = read.flag(6);
    message.videoWidth = read.integer(7);
    message.videoHeight = read.integer(8);
    // The error fields and the cue text are optional one by one: a state can carry an error code
    // without an HTTP status, and a healthy one carries neither.
    message.errorCode = read.optionalText(9);
    message.errorMessage = read.optionalText(10);
    message.httpStatus = read.optionalInteger(11);
    message.cueText = read.optionalText(12);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

// The same four names in the same order as AudioTrackMessage; what tells the two apart in a
// message is the type byte, 131 here and 134 there.
QStringList TextTrackMessage::fieldNames() const
{
    return {QStringLiteral("id"), QStringLiteral("language"), QStringLiteral("label"), QStringLiteral("selected")};
}

ChannelList TextTrackMessage::fields() const
{
    return {id, language, label, selected};
}

std::optional<TextTrackMessage> TextTrackMessage::fromFields(const ChannelList &fields, QString *error)
{
    TextTrackMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    // Only the id and the selected flag are required, so a track without language or label is
    // still accepted.
    message.id = read.text(0);
    message.language = read.optionalText(1);
    message.label = read.optionalText(2);
    message.selected = read.flag(3);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

QStringList PickedFileMessage::fieldNames() const
{
    return {QStringLiteral("path"), QStringLiteral("name")};
}

ChannelList PickedFileMessage::fields() const
{
    return {path, name};
}

// Both fields are required: a path without a name is refused, as is a name without a path.
std::optional<PickedFileMessage> PickedFileMessage::fromFields(const ChannelList &fields, QString *error)
{
    PickedFileMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    message.path = read.text(0);
    message.name = read.text(1);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

QStringList NetworkStateMessage::fieldNames() const
{
    return {QStringLiteral("connected")};
}

// Even a single field is wrapped in a list, because Media3MessageCodec refuses a message whose
// content is not a list.
ChannelList NetworkStateMessage::fields() const
{
    return {connected};
}

std::optional<NetworkStateMessage> NetworkStateMessage::fromFields(const ChannelList &fields, QString *error)
{
    NetworkStateMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    // A false flag is a valid value and is distinct from a missing field, which makes the read
    // fail.
    message.connected = read.flag(0);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

QStringList AudioTrackMessage::fieldNames() const
{
    return {QStringLiteral("id"), QStringLiteral("language"), QStringLiteral("label"), QStringLiteral("selected")};
}

// A change to this layout does not carry over to TextTrackMessage, although the two match today;
// each class has its own functions.
ChannelList AudioTrackMessage::fields() const
{
    return {id, language, label, selected};
}

std::optional<AudioTrackMessage> AudioTrackMessage::fromFields(const ChannelList &fields, QString *error)
{
    AudioTrackMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    // As with text tracks, language and label may be missing while id and selected may not.
    message.id = read.text(0);
    message.language = read.optionalText(1);
    message.label = read.optionalText(2);
    message.selected = read.flag(3);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

QStringList DownloadStateMessage::fieldNames() const
{
    return {QStringLiteral("id"), QStringLiteral("state"), QStringLiteral("bytes"), QStringLiteral("totalBytes"),
            QStringLiteral("percent"), QStringLiteral("stopReason"), QStringLiteral("waiting")};
}

// Two optionals sit at different places, totalBytes at index 3 and waiting at index 6; the
// required percent and stopReason lie between them and depend on the third slot being kept.
ChannelList DownloadStateMessage::fields() const
{
    return {id, state, bytes, totalBytes, percent, stopReason, waiting};
}

std::optional<DownloadStateMessage> DownloadStateMessage::fromFields(const ChannelList &fields, QString *error)
{
    DownloadStateMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    message.id = read.text(0);
    message.state = read.text(1);
    message.bytes = read.integer(2);
    // An unknown total stays unset instead of becoming 0, so users must test it before dividing by
    // it.
    message.totalBytes = read.optionalInteger(3);
    message.percent = read.real(4);
    message.stopReason = read.integer(5);
    message.waiting = read.optionalText(6);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

// Ten names; the usedBytes, freeBytes and totalBytes group comes before the internal and card
// pairs.
QStringList DownloadStorageMessage::fieldNames() const
{
    return {QStringLiteral("directory"), QStringLiteral("location"), QStringLiteral("available"),
            QStringLiteral("usedBytes"), QStringLiteral("freeBytes"), QStringLiteral("totalBytes"),
            QStringLiteral("internalFreeBytes"), QStringLiteral("internalTotalBytes"),
            QStringLiteral("cardFreeBytes"), QStringLiteral("cardTotalBytes")};
}

// Six of these elements are plain byte counts of one type, so swapping two of them would still
// decode without an error and only show up as wrong figures.
ChannelList DownloadStorageMessage::fields() const
{
    return {directory, location, available, usedBytes, freeBytes, totalBytes, internalFreeBytes, internalTotalBytes,
            cardFreeBytes, cardTotalBytes};
}

std::optional<DownloadStorageMessage> DownloadStorageMessage::fromFields(const ChannelList &fields, QString *error)
{
    DownloadStorageMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    message.directory = read.text(0);
    message.location = read.text(1);
    message.available = read.flag(2);
    message.usedBytes = read.integer(3);
    message.freeBytes = read.integer(4);
    message.totalBytes = read.integer(5);
    message.internalFreeBytes = read.integer(6);
    message.internalTotalBytes = read.integer(7);
    // The card figures are the only optional ones here. They are read independently, so one may be
    // set without the other and each needs its own test.
    message.cardFreeBytes = read.optionalInteger(8);
    message.cardTotalBytes = read.optionalInteger(9);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

QStringList ExportProgressMessage::fieldNames() const
{
    return {QStringLiteral("id"), QStringLiteral("percent")};
}

// The id comes first, which puts percent at index 1; it is at index 4 in DownloadStateMessage and
// at 0 in StorageMoveMessage.
ChannelList ExportProgressMessage::fields() const
{
    return {id, percent};
}

std::optional<ExportProgressMessage> ExportProgressMessage::fromFields(const ChannelList &fields, QString *error)
{
    ExportProgressMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    // Without an id the progress could not be matched to an export, and the message is refused.
    message.id = read.text(0);
    message.percent = read.real(1);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

QStringList StorageMoveMessage::fieldNames() const
{
    return {QStringLiteral("percent")};
}

// Carries no id, unlike ExportProgressMessage, so a receiver cannot tell two moves apart from the
// message alone.
ChannelList StorageMoveMessage::fields() const
{
    return {percent};
}

std::optional<StorageMoveMessage> StorageMoveMessage::fromFields(const ChannelList &fields, QString *error)
{
    StorageMoveMessage message;
    ChannelFieldReader read(fields, message.className(), message.fieldNames());
    // The only field is required, so an empty list gives an error and not a progress of 0.
    message.percent = read.real(0);
    if (!read.ok()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return message;
}

} // namespace lv
