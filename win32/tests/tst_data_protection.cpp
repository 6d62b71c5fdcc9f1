/*
 * Checks that bytes sealed by protectForCurrentUser() come back unchanged from
 * unprotectForCurrentUser(), and that a damaged seal is refused. Most cases get their seal through
 * sealed(), which fails the case itself if sealing does not work. The empty value is tested apart,
 * because Wine may refuse to seal it.
 */
#include "lv_win32/data_protection.h"
#include "test_runner.h"

#include <algorithm>

#include <windows.h>

using lv::win::protectForCurrentUser;
using lv::win::unprotectForCurrentUser;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes text(const std::string &value)
{
    return Bytes(value.begin(), value.end());
}

// Repeatable bytes without long runs: they begin 7, 138, 18 (269 % 251) and repeat after 251
// bytes, since 251 is prime.
Bytes pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t((i * 131 + 7) % 251);
    return bytes;
}

Bytes sealed(const Bytes &plain)
{
    const lv::win::ProtectedBytes result = protectForCurrentUser(plain);
    LV_CHECK(result.ok);
    return result.bytes;
}

} // namespace

LV_TEST(protectAndUnprotectRoundTrip)
{
    struct Row
    {
        const char *name;
        Bytes plain;
    };
    const std::vector<Row> rows = {
        {"token pair", text(R"({"access":"a.b.c","refresh":"d.e.f"})")},
        {"bytes with zeros", Bytes{0, 1, 0, 255, 0}},
        // The credential store refuses more than 2560 bytes; this store must not.
        {"over 2560 bytes", pattern(2561)},
        {"16 KiB", pattern(16 * 1024)},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        const Bytes seal = sealed(row.plain);
        LV_CHECK(seal.size() > row.plain.size());
        // The plain bytes must not be readable inside the seal. A shorter value could turn up
        // there by chance, so it would not be searched for.
        if (row.plain.size() >= 4)
            LV_CHECK(std::search(seal.begin(), seal.end(), row.plain.begin(), row.plain.end()) == seal.end());
        const lv::win::ProtectedBytes opened = unprotectForCurrentUser(seal);
        LV_CHECK(opened.ok);
        LV_COMPARE(opened.error, 0ul);
        LV_COMPARE(opened.bytes.size(), row.plain.size());
        LV_CHECK(opened.bytes == row.plain);
    }
}

LV_TEST(tamperedBlobRefused)
{
    const Bytes seal = sealed(pattern(300));
    LV_CHECK(seal.size() > 300);
    struct Row
    {
        const char *name;
        Bytes blob;
    };
    // Works on a copy, so each row damages the untouched seal in one place. XOR with a mask other
    // than zero is certain to change the byte.
    const auto changed = [&seal](std::size_t at, std::uint8_t mask) {
        Bytes blob = seal;
        blob.at(at) = std::uint8_t(blob.at(at) ^ mask);
        return blob;
    };
    const std::vector<Row> rows = {
        {"last byte changed", changed(seal.size() - 1, 0x01)},
        {"middle byte changed", changed(seal.size() / 2, 0x80)},
        {"cut short", Bytes(seal.begin(), seal.end() - 1)},
        {"first half only", Bytes(seal.begin(), seal.begin() + std::ptrdiff_t(seal.size() / 2))},
        {"not a seal", pattern(300)},
        {"empty", Bytes{}},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        const lv::win::ProtectedBytes opened = unprotectForCurrentUser(row.blob);
        LV_CHECK(!opened.ok);
        // A refused seal must hand out no partly opened bytes, and must say why through a nonzero
        // error.
        LV_CHECK(opened.bytes.empty());
        LV_CHECK(opened.error != 0);
    }
    lvt::setRow("untouched");
    // Shows that the refusals above come from the damage, not from a seal that could not be opened
    // at all.
    LV_CHECK(unprotectForCurrentUser(seal).ok);
}

LV_TEST(protectEmptyValue)
{
    const lv::win::ProtectedBytes seal = protectForCurrentUser(Bytes{});
    // Under Wine a refusal skips the case; on Windows the same refusal goes on to the next check
    // and fails it.
    if (!seal.ok && lvt::runningUnderWine())
        LV_SKIP("Wine refuses to seal no bytes (error " + std::to_string(seal.error) + ")");
    LV_CHECK(seal.ok);
    const lv::win::ProtectedBytes opened = unprotectForCurrentUser(seal.bytes);
    LV_CHECK(opened.ok);
    LV_CHECK(opened.bytes.empty());
}
