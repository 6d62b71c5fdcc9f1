#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace lv {

// One published state of the session. The generation grows by exactly one with
// every published state, so holders can drop answers that belong to an older one.
struct SessionState
{
    enum class Kind { SignedOut, SignedIn };

    Kind kind = Kind::SignedOut;
    qint64 generation = 0;
    std::optional<QString> message; // SignedOut only: the text for the user, if any

    bool isSignedIn() const { return kind == Kind::SignedIn; }

    static SessionState signedIn(qint64 generation) { return {Kind::SignedIn, generation, std::nullopt}; }
    static SessionState signedOut(qint64 generation, std::optional<QString> message = std::nullopt)
    {
        return {Kind::SignedOut, generation, std::move(message)};
    }

    bool operator==(const SessionState &other) const = default;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::SessionState)
