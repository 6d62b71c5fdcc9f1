/*
 * Turns raw values into text for views: amounts get grouped digits, and an error value is narrowed
 * step by step to a string that is kept or swapped for a fixed sentence.
 */
#include "utils/ui_format.h"

#include <QJSValue>

namespace lv {

namespace {

const QString kServerUnreachable = QStringLiteral(
    "دسترسی به سرور امکان\u200Cپذیر نیست. لطفاً اتصال اینترنت خود را بررسی کنید.");
const QString kNoConnection = QStringLiteral("ارتباط با سرور برقرار نشد. لطفاً اینترنت خود را بررسی کنید.");

bool hasLatinLetter(const QString &text)
{
    for (QChar c : text) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    }
    return false;
}

} // namespace

QString formatToman(qint64 amount)
{
    // Negating after the cast to quint64 keeps the smallest qint64 valid, where -amount would
    // overflow.
    const QString digits = QString::number(amount < 0 ? -quint64(amount) : quint64(amount));
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (amount < 0)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        out += digits[i];
        const qsizetype left = digits.size() - 1 - i;
        // For 1234567, six digits are left after the 1 and three after the 4, so a comma follows
        // each.
        if (left > 0 && left % 3 == 0)
            out += QLatin1Char(',');
    }
    return out;
}

QString errorViewMessage(const QVariant &error)
{
    QVariant value = error;
    if (value.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue js = value.value<QJSValue>();
        // A script value that is not a string becomes an invalid QVariant, which the type check
        // below turns into kNoConnection.
        value = js.isString() ? QVariant(js.toString()) : QVariant();
    }
    if (value.metaType() != QMetaType::fromType<QString>())
        return kNoConnection;
    const QString text = value.toString();
    if (text.isEmpty())
        return kNoConnection;
    if (text.contains(QLatin1String("Exception")) || text.contains(QLatin1String("Failed host lookup"))
        || hasLatinLetter(text))
        return kServerUnreachable;
    return text;
}

} // namespace lv
