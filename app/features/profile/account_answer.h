#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace lv {

// What an account call answers to its screen: its value, or the text the
// screen shows as an error toast. Errors are values here, never thrown.
template<typename T>
class AccountAnswer
{
public:
    static AccountAnswer ok(T value) { return AccountAnswer(Ok{std::move(value)}); }
    static AccountAnswer failed(QString text) { return AccountAnswer(Failed{std::move(text)}); }

    bool isOk() const { return std::holds_alternative<Ok>(m_value); }
    const T &value() const { return std::get<Ok>(m_value).value; }
    // Empty for a success.
    QString errorText() const { return isOk() ? QString() : std::get<Failed>(m_value).text; }

private:
    struct Ok
    {
        T value;
    };
    struct Failed
    {
        QString text;
    };
    explicit AccountAnswer(std::variant<Ok, Failed> value) : m_value(std::move(value)) { }

    std::variant<Ok, Failed> m_value;
};

} // namespace lv
