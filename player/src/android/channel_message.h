#pragma once

#include "channel_value.h"

#include <QString>
#include <QStringList>

namespace lv {

// A message of a codec's own types: a type byte above the standard ones, and
// its fields written as one standard list. Equality, hash and text form come
// from the fields, so every message class gets them alike.
class ChannelMessage
{
public:
    virtual ~ChannelMessage() = default;

    virtual quint8 typeByte() const = 0;
    virtual QString className() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual ChannelList fields() const = 0; // in the order of fieldNames()

    // Same class, fields equal pairwise (two not-a-number reals count as equal).
    bool sameAs(const ChannelMessage &other) const;
    size_t hash() const;
    // "ClassName(field: value, ...)"; none is "null".
    QString toString() const;

protected:
    ChannelMessage() = default;
    ChannelMessage(const ChannelMessage &) = default;
    ChannelMessage &operator=(const ChannelMessage &) = default;
};

// The text of one value as a message's text form shows it.
QString channelValueText(const ChannelValue &value);

template<std::derived_from<ChannelMessage> M>
bool operator==(const M &a, const M &b)
{
    return a.sameAs(b);
}

template<std::derived_from<ChannelMessage> M>
size_t qHash(const M &message, size_t seed = 0)
{
    return message.hash() ^ seed;
}

// Reads a message's fields by position for its fromFields; the first wrong
// field is the error ("Class.field: expected text, got integer.").
class ChannelFieldReader
{
public:
    ChannelFieldReader(const ChannelList &fields, QString className, QStringList names)
        : m_fields(fields), m_className(std::move(className)), m_names(std::move(names)) { }

    QString text(int index);
    std::optional<QString> optionalText(int index);
    qint64 integer(int index);
    std::optional<qint64> optionalInteger(int index);
    bool flag(int index);
    double real(int index);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    const ChannelValue *field(int index, ChannelValue::Kind kind, bool optional);

    const ChannelList &m_fields;
    QString m_className;
    QStringList m_names;
    QString m_error;
};

} // namespace lv
