/*
 * Picks the text to show for a failure: the server's own message first, then a fixed text per
 * connection problem, and one general text for the rest.
 */
#include "api/failure_text.h"

namespace lv {

QString FailureText::of(const ApiFailure &failure)
{
    static const QString invalid =
        QStringLiteral("پاسخ نامعتبری از سرور رسید. چند لحظه بعد دوباره تلاش کنید.");
    // Envelope::failure leaves the message empty when the answer has none or it is not a string;
    // the general text then keeps the screen from showing a blank.
    if (const ServerFailure *s = failure.server())
        return s->message.isEmpty() ? invalid : s->message;
    if (const ConnectionFailure *c = failure.connection()) {
        switch (c->problem) {
        case ConnectionProblem::unreachable:
            return QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید.");
        case ConnectionProblem::timeout:
            return QStringLiteral("سرور دیر پاسخ داد. چند لحظه بعد دوباره تلاش کنید.");
        case ConnectionProblem::insecure:
            return QStringLiteral(
                "اتصال امن برقرار نشد. اگر فیلترشکن روشن است خاموشش کنید و ساعت دستگاه را بررسی کنید.");
        }
    }
    return invalid;
}

} // namespace lv
