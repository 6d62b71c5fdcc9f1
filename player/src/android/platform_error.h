#pragma once

#include "channel_value.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace lv {

// An error across the platform channel: no connection ("channel-error"), a
// missing required value ("null-error"), or the host's own code and message.
struct PlatformError
{
    QString code;
    std::optional<QString> message;
    ChannelValue details;

    // "PlatformError(code, message, details)", for the debug log.
    QString toString() const;

    friend bool operator==(const PlatformError &, const PlatformError &) = default;
};

// The outcome of one host call: its value or its platform error.
template<typename T>
class HostResult
{
public:
    HostResult(T value) : m_value(std::move(value)) { }
    HostResult(PlatformError error) : m_value(std::move(error)) { }

    bool isSuccess() const { return m_value.index() == 0; }
    const T *value() const { return std::get_if<0>(&m_value); }
    T *value() { return std::get_if<0>(&m_value); }
    const PlatformError *error() const { return std::get_if<1>(&m_value); }

private:
    std::variant<T, PlatformError> m_value;
};

// A host call without a value.
template<>
class HostResult<void>
{
public:
    HostResult() = default;
    HostResult(PlatformError error) : m_error(std::move(error)) { }

    bool isSuccess() const { return !m_error; }
    const PlatformError *error() const { return m_error ? &*m_error : nullptr; }

private:
    std::optional<PlatformError> m_error;
};

} // namespace lv
