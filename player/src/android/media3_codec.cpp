/*
 * Adds typed messages to the standard codec. A type byte in the message range is followed by an
 * ordinary value that must be a list, and that list is handed to the fromFields of the matching
 * class. Other type bytes go to the base class unchanged. A wrong shape or a bad field is recorded
 * on the reader and answered as no value.
 */
#include "media3_codec.h"
#include "media3_messages.h"

namespace lv {

namespace {

// Bridges two ways of reporting errors: fromFields writes a text, while the codec expects it on
// the reader.
template<typename M>
std::optional<ChannelValue> readMessage(const ChannelList &fields, ChannelReader &reader)
{
    QString error;
    std::optional<M> message = M::fromFields(fields, &error);
    if (!message) {
        reader.fail(error);
        return std::nullopt;
    }
    return ChannelValue(*message);
}

} // namespace

const Media3MessageCodec &Media3MessageCodec::instance()
{
    // Built on first use, once even when several threads ask together, and shared from then on.
    static const Media3MessageCodec codec;
    return codec;
}

std::optional<ChannelValue> Media3MessageCodec::readValueOfType(quint8 type, ChannelReader &reader) const
{
    // The range test relies on the type bytes being contiguous: 128 and 139 go to the standard
    // codec, 129 to 138 stay here.
    if (type < MediaSourceMessage::kType || type > StorageMoveMessage::kType)
        return StandardMessageCodec::readValueOfType(type, reader);
    const std::optional<ChannelValue> value = readValue(reader);
    if (!value)
        return std::nullopt;
    if (!value->list()) {
        reader.fail(QStringLiteral("Message type %1: expected a list of fields, got %2.")
                        .arg(type)
                        .arg(ChannelValue::kindName(value->kind())));
        return std::nullopt;
    }
    const ChannelList &fields = *value->list();
    switch (type) {
    case MediaSourceMessage::kType: return readMessage<MediaSourceMessage>(fields, reader);
    case PlayerStateMessage::kType: return readMessage<PlayerStateMessage>(fields, reader);
    case TextTrackMessage::kType: return readMessage<TextTrackMessage>(fields, reader);
    case PickedFileMessage::kType: return readMessage<PickedFileMessage>(fields, reader);
    case NetworkStateMessage::kType: return readMessage<NetworkStateMessage>(fields, reader);
    case AudioTrackMessage::kType: return readMessage<AudioTrackMessage>(fields, reader);
    case DownloadStateMessage::kType: return readMessage<DownloadStateMessage>(fields, reader);
    case DownloadStorageMessage::kType: return readMessage<DownloadStorageMessage>(fields, reader);
    case ExportProgressMessage::kType: return readMessage<ExportProgressMessage>(fields, reader);
    // After the range test only 138 can get here. A new message type needs its own case as well as
    // a higher upper bound, or its fields would be read as a StorageMoveMessage.
    default: return readMessage<StorageMoveMessage>(fields, reader);
    }
}

} // namespace lv
