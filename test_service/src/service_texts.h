/*
 * Supplies the user-facing Persian text for each kind of failure, kept apart from the code that
 * picks one. The functions are inline so that several source files can include the header.
 */
#pragma once

#include <QString>

namespace lv::testservice::texts {

// The Persian messages of the service's failures.
inline QString maintenance() { return QStringLiteral("سرویس در حال به‌روزرسانی است. لطفاً کمی بعد دوباره تلاش کنید."); }
// Speaks of this platform only, where maintenance() speaks of the whole service.
inline QString platformMaintenance() { return QStringLiteral("سرویس روی این سکو موقتاً در دسترس نیست. لطفاً کمی بعد دوباره تلاش کنید."); }
inline QString updateRequired() { return QStringLiteral("برای ادامه، نسخه تازه برنامه را نصب کنید."); }
inline QString sessionRevoked() { return QStringLiteral("نشست شما پایان یافته است. لطفاً دوباره وارد شوید."); }
inline QString unauthorized() { return QStringLiteral("برای ادامه وارد حساب کاربری خود شوید."); }
// Says the session expired; sessionRevoked() says it has ended. Both ask for a new sign-in.
inline QString refreshInvalid() { return QStringLiteral("نشست شما منقضی شده است. لطفاً دوباره وارد شوید."); }
// Says the session was renewed at the same moment and asks to try again, not to sign in.
inline QString refreshConflict() { return QStringLiteral("نشست شما هم‌زمان نوسازی شد. دوباره تلاش کنید."); }
inline QString badSignature() { return QStringLiteral("درخواست نامعتبر است."); }
inline QString clockSkew() { return QStringLiteral("ساعت دستگاه با ساعت سرور هماهنگ نیست."); }
inline QString nonceReused() { return QStringLiteral("این درخواست تکراری است."); }
inline QString badRequest() { return QStringLiteral("درخواست ناقص است."); }
inline QString noRoute() { return QStringLiteral("مسیر درخواست‌شده پیدا نشد."); }

} // namespace lv::testservice::texts
