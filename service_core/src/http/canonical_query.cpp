#include "http/canonical_query.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace lv {

namespace {

bool isAllowedKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]+$"));
    return pattern.match(key).hasMatch();
}

bool isScalar(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString writeScalar(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString: return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::ULongLong: return QString::number(v.toULongLong());
    default: return QString::number(v.toLongLong());
    }
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isSequence(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

} // namespace

QString QueryArgumentError::toString() const
{
    return QStringLiteral("Invalid argument (%1): %2: \"%3\"").arg(name, message, value);
}

QString CanonicalQuery::encode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
                                || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += QLatin1Char(ch);
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

CanonicalQueryResult CanonicalQuery::build(const QVariantMap &query)
{
    static const QString badKey = QStringLiteral("Only [a-z0-9_] keys are allowed (PHP rewrites other characters).");
    static const QString badValue = QStringLiteral("Only strings, numbers, booleans and lists are supported.");

    // QVariantMap iterates its keys in code-unit order already.
    QStringList pairs;
    for (auto it = query.cbegin(); it != query.cend(); ++it) {
        if (isNull(it.value()))
            continue;
        const QString &key = it.key();
        if (!isAllowedKey(key))
            return {{}, QueryArgumentError{QStringLiteral("query key"), badKey, key}};
        const QString encodedKey = encode(key);
        if (isSequence(it.value())) {
            int position = 0;
            for (const QVariant &element : it.value().toList()) {
                if (isNull(element))
                    continue;
                if (!isScalar(element))
                    return {{}, QueryArgumentError{QStringLiteral("query value"), badValue, element.toString()}};
                pairs << encode(key + QLatin1Char('[') + QString::number(position++) + QLatin1Char(']'))
                             + QLatin1Char('=') + encode(writeScalar(element));
            }
        } else {
            if (!isScalar(it.value()))
                return {{}, QueryArgumentError{QStringLiteral("query value"), badValue, it.value().toString()}};
            pairs << encodedKey + QLatin1Char('=') + encode(writeScalar(it.value()));
        }
    }
    return {pairs.join(QLatin1Char('&')), std::nullopt};
}

} // namespace lv
