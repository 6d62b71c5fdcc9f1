#pragma once

// A plain test runner for the Win32 units (no Qt for Windows here): each case
// is a function; a failed check ends its case. One line per case, then
// "N passed, N failed".

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace lvt {

struct Failure
{
    std::string message;
};

struct Skipped
{
    std::string reason;
};

bool addCase(const char *name, void (*run)());

// The folder the runner was given with --data: the test programs made for
// this run (see run-under-wine); empty when none was given.
const std::wstring &dataFolder();
std::wstring dataFile(const std::wstring &name); // fails the case when there is no data folder

// Wine, not Windows: where a behaviour differs, the case says so.
bool runningUnderWine();

// The row of a table a case is in, named in its failure messages.
void setRow(std::string row);

std::string narrow(const std::wstring &text);
[[noreturn]] void fail(const char *file, int line, const std::string &what);

inline std::string show(const std::string &value) { return '"' + value + '"'; }
inline std::string show(const char *value) { return show(std::string(value)); }
inline std::string show(const std::wstring &value) { return show(narrow(value)); }
inline std::string show(const wchar_t *value) { return show(std::wstring(value)); }
inline std::string show(bool value) { return value ? "true" : "false"; }
template<typename T>
std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, std::string> show(T value)
{
    if constexpr (std::is_enum_v<T>)
        return std::to_string(static_cast<long long>(value));
    else
        return std::to_string(value);
}
template<typename T>
std::string show(const std::vector<T> &values)
{
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += (i ? ", " : "") + show(values[i]);
    return text + "}";
}
template<typename T>
std::string show(const std::optional<T> &value)
{
    return value ? show(*value) : std::string("nothing");
}

template<typename A, typename B>
void compare(const A &actual, const B &expected, const char *actualText, const char *file, int line)
{
    if (!(actual == expected))
        fail(file, line, std::string(actualText) + " is " + show(actual) + ", expected " + show(expected));
}

} // namespace lvt

#define LV_TEST(name)                                                                                                  \
    static void name();                                                                                                \
    [[maybe_unused]] static const bool name##_added = lvt::addCase(#name, &name);                                      \
    static void name()

#define LV_CHECK(condition)                                                                                            \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            lvt::fail(__FILE__, __LINE__, "check failed: " #condition);                                                \
    } while (false)

#define LV_COMPARE(actual, expected) lvt::compare((actual), (expected), #actual, __FILE__, __LINE__)

#define LV_SKIP(reason) throw lvt::Skipped{reason}
