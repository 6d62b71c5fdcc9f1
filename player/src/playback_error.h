/*
 * Carries one playback failure as a copyable value: C++ callers read optionals, while the
 * meta-object properties flatten an absent message or status.
 */
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

namespace lv {

// An engine's error: a code name, the engine's own text, the HTTP status of a
// refused stream request.
class PlaybackError
{
    Q_GADGET
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString message READ messageText CONSTANT)
    Q_PROPERTY(int httpStatus READ httpStatusOrZero CONSTANT)
    Q_PROPERTY(bool isNetwork READ isNetwork CONSTANT)

public:
    PlaybackError() = default;
    PlaybackError(QString code, std::optional<QString> message = std::nullopt,
                  std::optional<int> httpStatus = std::nullopt);

    QString code() const { return m_code; }
    std::optional<QString> message() const { return m_message; }
    std::optional<int> httpStatus() const { return m_httpStatus; }
    bool isNetwork() const;

    // Compares member by member, so an absent status differs from a present 0, although both read
    // as 0 through the property.
    friend bool operator==(const PlaybackError &, const PlaybackError &) = default;

private:
    QString messageText() const { return m_message.value_or(QString()); }
    // A property typed int cannot express absence, so 0 stands for no status.
    int httpStatusOrZero() const { return m_httpStatus.value_or(0); }

    QString m_code;
    std::optional<QString> m_message;
    std::optional<int> m_httpStatus;
};

} // namespace lv

// Lets a QVariant hold the error by value.
Q_DECLARE_METATYPE(lv::PlaybackError)
