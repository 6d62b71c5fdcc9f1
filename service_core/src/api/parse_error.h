#pragma once

#include <QString>

#include <exception>

namespace lv {

// Thrown by model readers when the data does not have the expected shape. The
// API client turns it into an invalid response "parse: " + message; it never
// leaves the core.
class ParseError : public std::exception
{
public:
    explicit ParseError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace lv
