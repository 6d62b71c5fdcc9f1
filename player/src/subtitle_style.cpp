/*
 * Writes a subtitle look as JSON text and reads it back. A number field of the wrong type gives
 * the whole default style, a missing one just its own default, and an unknown background name
 * becomes shadow. Reading limits the size; copyWith limits size and bottom.
 */
#include "subtitle_style.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <optional>

#include <cmath>

namespace lv {

namespace {

// Shortest form that reads back the same, always with a fractional part.
QString finiteRealText(double value)
{
    // JSON has no NaN or infinity.
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    // 22.0 comes out as "22" and becomes "22.0"; 1e+30 has an exponent and stays as it is.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<SubtitleBackground> backgroundOf(const QString &name)
{
    // Names are matched through backgroundName, so they stand in one place; a new enumerator must
    // join this list to be readable.
    for (const auto background : {SubtitleBackground::None, SubtitleBackground::Shadow, SubtitleBackground::Box}) {
        if (SubtitleStyle::backgroundName(background) == name)
            return background;
    }
    return std::nullopt;
}

} // namespace

QString SubtitleStyle::backgroundName(SubtitleBackground background)
{
    switch (background) {
    case SubtitleBackground::None: return QStringLiteral("none");
    case SubtitleBackground::Box: return QStringLiteral("box");
    case SubtitleBackground::Shadow: break;
    }
    return QStringLiteral("shadow");
}

SubtitleStyle SubtitleStyle::fromJson(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject json = document.object();
    for (const char *key : {"size", "color", "bottom", "delay"}) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isDouble())
            return {};
    }
    SubtitleStyle style;
    style.size = qBound(kMinSize, json.value(QLatin1String("size")).toDouble(22.0), kMaxSize);
    // The number goes through qint64, as 4294967295 does not fit an int; -1 wraps to 0xFFFFFFFF.
    if (json.contains(QLatin1String("color")))
        style.color = quint32(qint64(json.value(QLatin1String("color")).toDouble()));
    // A missing or non-text value reads as an empty string, which matches no name.
    style.background = backgroundOf(json.value(QLatin1String("background")).toString())
                           .value_or(SubtitleBackground::Shadow);
    style.bottom = json.value(QLatin1String("bottom")).toDouble(0.06);
    style.delay = std::chrono::milliseconds(qint64(json.value(QLatin1String("delay")).toDouble(0)));
    return style;
}

QString SubtitleStyle::toJson() const
{
    // Written by hand: a QJsonObject would sort the keys.
    return QStringLiteral("{\"size\":%1,\"color\":%2,\"background\":\"%3\",\"bottom\":%4,\"delay\":%5}")
        .arg(finiteRealText(size))
        .arg(color)
        .arg(backgroundName(background), finiteRealText(bottom))
        .arg(delay.count());
}

SubtitleStyle SubtitleStyle::copyWith(std::chrono::milliseconds newDelay) const
{
    SubtitleStyle copy = *this;
    copy.size = qBound(kMinSize, size, kMaxSize);
    copy.bottom = qBound(0.0, bottom, kMaxBottom);
    copy.delay = newDelay;
    return copy;
}

} // namespace lv
