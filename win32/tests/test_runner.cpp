/*
 * Holds the list of test cases, runs them one after another in one process and turns what they
 * throw into PASS, SKIP and FAIL lines. Cases enter the list through addCase() during static
 * initialisation, before wmain() walks it. The data folder and the current row are shared state:
 * wmain() fills the first from the command line and clears the second before each case, and fail()
 * puts the row into its message.
 */
#include "test_runner.h"

#include <cstdio>
#include <exception>

#include <windows.h>

namespace lvt {

namespace {

struct Case
{
    const char *name;
    void (*run)();
};

// The list is built on the first call, because the LV_TEST initialisers of other source files may
// run before this file's own globals exist.
std::vector<Case> &cases()
{
    static std::vector<Case> all;
    return all;
}

std::wstring &data()
{
    static std::wstring folder;
    return folder;
}

std::string &row()
{
    static std::string current;
    return current;
}

} // namespace

bool addCase(const char *name, void (*run)())
{
    cases().push_back({name, run});
    // The result gives LV_TEST a value to initialise its static constant with, which is what makes
    // the call happen before wmain().
    return true;
}

const std::wstring &dataFolder()
{
    return data();
}

std::wstring dataFile(const std::wstring &name)
{
    if (data().empty())
        fail(__FILE__, __LINE__, "no data folder given (--data)");
    return data() + L"\\" + name;
}

bool runningUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void setRow(std::string name)
{
    row() = std::move(name);
}

std::string narrow(const std::wstring &text)
{
    if (text.empty())
        return {};
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminating zero is counted: "é" gives 2 bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

void fail(const char *file, int line, const std::string &what)
{
    std::string message = what;
    if (!row().empty())
        message = "[" + row() + "] " + message;
    std::string where = file;
    const std::size_t slash = where.find_last_of("/\\");
    if (slash != std::string::npos)
        where = where.substr(slash + 1);
    throw Failure{message + " (" + where + ":" + std::to_string(line) + ")"};
}

} // namespace lvt

int wmain(int argc, wchar_t **argv)
{
    std::wstring only;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--data" && i + 1 < argc)
            lvt::data() = argv[++i];
        else
            only = argument; // the one case to run
    }
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const lvt::Case &test : lvt::cases()) {
        if (!only.empty() && lvt::narrow(only) != test.name)
            continue;
        lvt::setRow({});
        std::string line;
        try {
            test.run();
            ++passed;
            line = std::string("PASS ") + test.name;
        } catch (const lvt::Skipped &skip) {
            ++skipped;
            line = std::string("SKIP ") + test.name + ": " + skip.reason;
        } catch (const lvt::Failure &failure) {
            ++failed;
            line = std::string("FAIL ") + test.name + ": " + failure.message;
        } catch (const std::exception &error) {
            ++failed;
            line = std::string("FAIL ") + test.name + ": threw " + error.what();
        }
        std::printf("%s\n", line.c_str());
        // Flushed after each case, so the lines so far are not lost if a later case crashes the
        // process.
        std::fflush(stdout);
    }
    if (skipped)
        std::printf("%d passed, %d failed (%d skipped)\n", passed, failed, skipped);
    else
        std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    // A run in which nothing passed also exits with 1, for example when the case name given
    // matches none.
    return failed == 0 && passed > 0 ? 0 : 1;
}
