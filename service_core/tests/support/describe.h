#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lv::test {

// Compact text forms of read values, so that one table row states a whole model.
inline QString s(const std::optional<QString> &v) { return v ? QLatin1Char('"') + *v + QLatin1Char('"') : QStringLiteral("-"); }
inline QString s(const QString &v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
inline QString s(const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("-"); }
inline QString s(const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); }
inline QString s(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// One JSON value of any kind, written as JSON text.
inline QJsonValue json(const QByteArray &text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

template<typename T, typename F>
QString each(const QList<T> &list, F describe)
{
    QStringList out;
    for (const T &item : list)
        out << describe(item);
    return QLatin1Char('[') + out.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace lv::test
