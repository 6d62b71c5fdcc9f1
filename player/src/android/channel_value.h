#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace lv {

class ChannelValue;
class ChannelMessage;
using ChannelList = QList<ChannelValue>;
// Entries in the order they were written; keys may be any value.
using ChannelMap = QList<std::pair<ChannelValue, ChannelValue>>;

// One value of the platform channel's standard codec: none, bool, integer, real,
// text, the typed lists, lists, maps, or a message of a codec's own types.
// Equality is deep; two not-a-number reals are equal.
class ChannelValue
{
public:
    enum class Kind { Null, Bool, Int, Real, Text, Bytes, Int32List, Int64List, Float32List, Float64List, List, Map,
                      Message };

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) { }
    ChannelValue(bool value) : m_value(value) { }
    template<std::integral I>
        requires(!std::same_as<I, bool>)
    ChannelValue(I value) : m_value(qint64(value)) { }
    ChannelValue(double value) : m_value(value) { }
    ChannelValue(QString value) : m_value(std::move(value)) { }
    ChannelValue(const char *) = delete; // would silently become a bool
    ChannelValue(QByteArray bytes) : m_value(std::move(bytes)) { }
    ChannelValue(QList<qint32> values) : m_value(std::move(values)) { }
    ChannelValue(QList<qint64> values) : m_value(std::move(values)) { }
    ChannelValue(QList<float> values) : m_value(std::move(values)) { }
    ChannelValue(QList<double> values) : m_value(std::move(values)) { }
    ChannelValue(ChannelList list);
    ChannelValue(ChannelMap map);
    template<std::derived_from<ChannelMessage> M>
    ChannelValue(const M &message) : m_value(std::shared_ptr<const ChannelMessage>(std::make_shared<M>(message))) { }
    template<typename T>
    ChannelValue(const std::optional<T> &value) : ChannelValue()
    {
        if (value)
            *this = ChannelValue(*value);
    }

    Kind kind() const { return Kind(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    // The value when it is of that kind.
    std::optional<bool> toBool() const;
    std::optional<qint64> toInt() const;
    std::optional<double> toReal() const;
    std::optional<QString> toText() const;
    const QByteArray *bytes() const { return std::get_if<QByteArray>(&m_value); }
    const QList<qint32> *int32List() const { return std::get_if<QList<qint32>>(&m_value); }
    const QList<qint64> *int64List() const { return std::get_if<QList<qint64>>(&m_value); }
    const QList<float> *float32List() const { return std::get_if<QList<float>>(&m_value); }
    const QList<double> *float64List() const { return std::get_if<QList<double>>(&m_value); }
    const ChannelList *list() const;
    const ChannelMap *map() const;
    const ChannelMessage *message() const;
    template<std::derived_from<ChannelMessage> M>
    const M *message() const { return dynamic_cast<const M *>(message()); }

    // The kind's name, for decoding errors.
    static QString kindName(Kind kind);

    friend bool operator==(const ChannelValue &a, const ChannelValue &b);

private:
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QList<qint32>, QList<qint64>,
                 QList<float>, QList<double>, std::shared_ptr<const ChannelList>, std::shared_ptr<const ChannelMap>,
                 std::shared_ptr<const ChannelMessage>>
        m_value;
};

// Deep hash: lists element by element, maps as the sum over entries of
// (key hash * 31) ^ value hash, every not-a-number alike, both zeros as 0.
size_t qHash(const ChannelValue &value, size_t seed = 0);

// The hash of one real under the same rules.
size_t realHash(double value);

} // namespace lv
