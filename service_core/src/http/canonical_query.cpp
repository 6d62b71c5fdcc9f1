#include "http/canonical_query.h"

#include <QLocale>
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
        // The shortest text that reads back as the same number, never with an
        // exponent: 7.1 is "7.1", not "7.0999999999999996".
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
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
    // RFC 3986: letters, digits and "-._~" stay, every other UTF-8 byte is %XX.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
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
