/*
 * Seals and opens bytes with the current Windows user's keys, converting between Qt's byte arrays
 * and the vectors of the win32 layer; on other platforms it compiles to nothing.
 */
#include "storage/data_protector.h"

#ifdef Q_OS_WIN

#include "lv_win32/data_protection.h"

namespace lv {

namespace {

std::vector<std::uint8_t> toVector(const QByteArray &bytes)
{
    // Two pointers select the vector's range constructor; an empty array gives equal pointers and
    // so an empty vector.
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()),
            reinterpret_cast<const std::uint8_t *>(bytes.constData()) + bytes.size()};
}

ProtectorResult fromWin(const win::ProtectedBytes &result, const char *what)
{
    if (!result.ok)
        return ProtectorResult::failure(
            QStringLiteral("data protection %1 failed (error %2)").arg(QLatin1String(what)).arg(result.error));
    // The explicit length keeps zero bytes, which sealed data may contain.
    return ProtectorResult::success(
        QByteArray(reinterpret_cast<const char *>(result.bytes.data()), qsizetype(result.bytes.size())));
}

} // namespace

ProtectorResult UserDataProtector::protect(const QByteArray &plain) const
{
    return fromWin(win::protectForCurrentUser(toVector(plain)), "protect");
}

ProtectorResult UserDataProtector::unprotect(const QByteArray &sealed) const
{
    return fromWin(win::unprotectForCurrentUser(toVector(sealed)), "unprotect");
}

} // namespace lv

#endif // Q_OS_WIN
