#pragma once

#include "channel_message.h"

#include <optional>

namespace lv {

// The ten message types of the media engine channel, each written as its type
// byte and its fields as one list in the order below.

class MediaSourceMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 129;

    QString url;
    std::optional<QString> downloadId;
    std::optional<QString> audioUrl;
    qint64 startMs = 0;
    std::optional<QString> title;
    std::optional<QString> subtitle;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("MediaSourceMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<MediaSourceMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class PlayerStateMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 130;

    qint64 playerId = 0;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    qint64 bufferedMs = 0;
    bool playing = false;
    bool buffering = false;
    bool ended = false;
    qint64 videoWidth = 0;
    qint64 videoHeight = 0;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;
    std::optional<qint64> httpStatus;
    std::optional<QString> cueText;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("PlayerStateMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<PlayerStateMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class TextTrackMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 131;

    QString id;
    std::optional<QString> language;
    std::optional<QString> label;
    bool selected = false;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("TextTrackMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<TextTrackMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class PickedFileMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 132;

    QString path;
    QString name;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("PickedFileMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<PickedFileMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class NetworkStateMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 133;

    bool connected = false;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("NetworkStateMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<NetworkStateMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class AudioTrackMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 134;

    QString id;
    std::optional<QString> language;
    std::optional<QString> label;
    bool selected = false;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("AudioTrackMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<AudioTrackMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class DownloadStateMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 135;

    QString id;
    QString state;
    qint64 bytes = 0;
    std::optional<qint64> totalBytes;
    double percent = 0.0;
    qint64 stopReason = 0;
    std::optional<QString> waiting;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("DownloadStateMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<DownloadStateMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class DownloadStorageMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 136;

    QString directory;
    QString location;
    bool available = false;
    qint64 usedBytes = 0;
    qint64 freeBytes = 0;
    qint64 totalBytes = 0;
    qint64 internalFreeBytes = 0;
    qint64 internalTotalBytes = 0;
    std::optional<qint64> cardFreeBytes;
    std::optional<qint64> cardTotalBytes;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("DownloadStorageMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<DownloadStorageMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class ExportProgressMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 137;

    QString id;
    double percent = 0.0;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("ExportProgressMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<ExportProgressMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

class StorageMoveMessage final : public ChannelMessage
{
public:
    static constexpr quint8 kType = 138;

    double percent = 0.0;

    quint8 typeByte() const override { return kType; }
    QString className() const override { return QStringLiteral("StorageMoveMessage"); }
    QStringList fieldNames() const override;
    ChannelList fields() const override;
    // None and the error text when a required field is absent or a field has another type.
    static std::optional<StorageMoveMessage> fromFields(const ChannelList &fields, QString *error = nullptr);
};

} // namespace lv
