#pragma once

#include "standard_message_codec.h"

namespace lv {

// The media engine channel's codec: the standard one, with the type bytes 129
// to 138 read as the ten messages of media3_messages.h.
class Media3MessageCodec : public StandardMessageCodec
{
public:
    static const Media3MessageCodec &instance();

protected:
    std::optional<ChannelValue> readValueOfType(quint8 type, ChannelReader &reader) const override;
};

} // namespace lv
