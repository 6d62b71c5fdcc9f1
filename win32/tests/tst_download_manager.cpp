/*
 * Tests where the download manager is looked for, how its command line is quoted, and how it is
 * started and waited for. FakeProgramFolders builds a pair of program folders in the temporary
 * folder and copies print_args.exe into them under the program's name. The started copy writes its
 * arguments to the file named in an environment variable, and readArguments() turns that file back
 * into a list to compare with what was sent. The cases that install this copy need the runner's
 * --data folder.
 */
#include "lv_win32/download_manager.h"
#include "test_runner.h"

#include <cstdio>

#include <windows.h>

namespace {

using Strings = std::vector<std::wstring>;

// A fake pair of program folders in a fresh temporary folder, removed with it.
class FakeProgramFolders
{
public:
    FakeProgramFolders()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        // The path returned ends with a backslash, so the folder's name can follow directly.
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps runs at the same time apart, and the counter keeps the fixtures of
        // one run apart: process 4321 makes lv-programs-4321-1, then lv-programs-4321-2.
        m_root = std::wstring(temp) + L"lv-programs-" + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(++s_count);
        // Creating a folder that already exists fails, so passing this check means the folder is
        // new and empty.
        LV_CHECK(CreateDirectoryW(m_root.c_str(), nullptr));
        // The order fixes the indexes used by install() and the lookup table: 0 is the 32-bit
        // folder, 1 the 64-bit one.
        for (const wchar_t *name : {L"\\Program Files (x86)", L"\\Program Files"}) {
            m_folders.push_back(m_root + name);
            LV_CHECK(CreateDirectoryW(m_folders.back().c_str(), nullptr));
        }
    }
    ~FakeProgramFolders()
    {
        // Runs from the newest entry to the oldest, because entries are added at the front.
        // DeleteFileW() fails on a folder, and the path is then removed as one.
        for (const std::wstring &path : m_made) {
            if (!DeleteFileW(path.c_str()))
                RemoveDirectoryW(path.c_str());
        }
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
            RemoveDirectoryW(folder->c_str());
        // Comes last, since RemoveDirectoryW() removes only empty folders.
        RemoveDirectoryW(m_root.c_str());
    }

    const Strings &folders() const { return m_folders; }
    std::wstring root() const { return m_root; }

    // Puts the stand-in program (or a folder of its name) where the download
    // manager would be under the given program folder.
    std::wstring install(std::size_t folder, bool asFolder = false)
    {
        const std::wstring home = m_folders.at(folder) + L"\\Internet Download Manager";
        // The result is not checked; if the folder could not be made, putting the program into it
        // fails below.
        CreateDirectoryW(home.c_str(), nullptr);
        const std::wstring program = home + L"\\IDMan.exe";
        if (asFolder)
            LV_CHECK(CreateDirectoryW(program.c_str(), nullptr));
        else
            LV_CHECK(CopyFileW(lvt::dataFile(L"print_args.exe").c_str(), program.c_str(), FALSE));
        // The program goes in ahead of its folder, so the destructor empties the folder before
        // removing it. After install(0) and install(1) the order is program 1, folder 1, program
        // 0, folder 0.
        m_made.insert(m_made.begin(), {program, home});
        return program;
    }

    // Creates nothing: it reserves a path under the root and notes it for removal, and the started
    // program writes the file.
    std::wstring file(const wchar_t *name)
    {
        m_made.insert(m_made.begin(), m_root + L"\\" + name);
        return m_made.front();
    }

private:
    static inline int s_count = 0;
    std::wstring m_root;
    Strings m_folders;
    Strings m_made;
};

// What the stand-in program wrote: its arguments, each ended by a zero.
Strings readArguments(const std::wstring &path)
{
    FILE *file = _wfopen(path.c_str(), L"rb");
    if (!file)
        lvt::fail(__FILE__, __LINE__, "the program wrote no arguments");
    std::wstring all;
    wchar_t c = 0;
    // Reads one UTF-16 unit at a time; the file is opened as binary so that no byte is translated
    // on the way.
    while (std::fread(&c, sizeof(c), 1, file) == 1)
        all.push_back(c);
    std::fclose(file);
    Strings arguments;
    std::size_t start = 0;
    // Cuts at each zero, so empty arguments survive: "/d", zero, zero gives "/d" and an empty
    // string.
    for (std::size_t end; (end = all.find(L'\0', start)) != std::wstring::npos; start = end + 1)
        arguments.push_back(all.substr(start, end - start));
    return arguments;
}

// Sets an environment variable of this process for as long as the object lives, so it must be made
// before the program that reads it is started. The destructor removes the variable and does not
// restore an earlier value. The name is kept as a pointer and must outlive the object, as the
// literals used here do.
class Environment
{
public:
    Environment(const wchar_t *name, const std::wstring &value)
        : m_name(name)
    {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~Environment() { SetEnvironmentVariableW(m_name, nullptr); }

private:
    const wchar_t *m_name;
};

} // namespace

LV_TEST(downloadManagerLocations)
{
    // The 32-bit program folder first.
    LV_COMPARE(lv::win::downloadManagerLocations(),
               (Strings{L"C:\\Program Files (x86)\\Internet Download Manager\\IDMan.exe",
                        L"C:\\Program Files\\Internet Download Manager\\IDMan.exe"}));
}

LV_TEST(downloadManagerLookup)
{
    struct Row
    {
        const char *name;
        bool in32;
        bool in64;
        bool folder32; // a folder of the program's name in the 32-bit folder
        int expected;  // index of the program folder it is found in, -1: none
    };
    const std::vector<Row> rows = {
        {"in neither", false, false, false, -1},
        {"64-bit only", false, true, false, 1},
        {"32-bit only", true, false, false, 0},
        {"in both: the 32-bit one", true, true, false, 0},
        {"a folder named like it is passed over", false, true, true, 1},
        {"a folder named like it alone", false, false, true, -1},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        FakeProgramFolders programs;
        // One install serves both flags, because no row sets them together: the program's path can
        // hold either a file or a folder.
        if (row.in32 || row.folder32)
            programs.install(0, row.folder32);
        if (row.in64)
            programs.install(1);
        const Strings locations = lv::win::downloadManagerLocations(programs.folders());
        const std::wstring found = lv::win::findDownloadManager(locations);
        // The locations come in the order of the folders, so the expected index picks the path
        // directly; -1 stands for the empty string.
        LV_COMPARE(found, row.expected < 0 ? std::wstring() : locations.at(std::size_t(row.expected)));
    }
}

// The rows pin down the quoting rules: an argument is put in quotes when it is empty or holds a
// space or a quote, and backslashes are doubled only in front of a quote. Two backslashes and a
// quote become 2 * 2 + 1 = 5 backslashes and the quote. A backslash that ends a quoted argument is
// doubled too, or it would escape the closing quote.
LV_TEST(commandLineQuoting)
{
    struct Row
    {
        const char *name;
        Strings arguments;
        std::wstring expected;
    };
    const std::wstring program = L"C:\\Program Files\\Internet Download Manager\\IDMan.exe";
    const std::wstring head = L"\"" + program + L"\"";
    const std::vector<Row> rows = {
        {"one link", {L"/d", L"https://dl.example.com/a.mkv"}, head + L" /d https://dl.example.com/a.mkv"},
        {"batch", {L"/d", L"https://x/e1.mkv", L"/a", L"/n"}, head + L" /d https://x/e1.mkv /a /n"},
        {"space", {L"https://x/a b.mkv"}, head + L" \"https://x/a b.mkv\""},
        {"quote", {L"https://x/\"q\""}, head + L" \"https://x/\\\"q\\\"\""},
        {"backslashes before a quote", {L"a\\\\\"b"}, head + L" \"a\\\\\\\\\\\"b\""},
        {"trailing backslash with a space", {L"a b\\"}, head + L" \"a b\\\\\""},
        {"backslashes alone stay", {L"a\\b\\"}, head + L" a\\b\\"},
        {"empty", {L""}, head + L" \"\""},
        {"shell characters need no quoting", {L"https://x/?a=1&b=2|3^%PATH%"},
         head + L" https://x/?a=1&b=2|3^%PATH%"},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        LV_COMPARE(lv::win::commandLine(program, row.arguments), row.expected);
    }
}

// Sends the arguments through a real process start, so the quoting is judged by the C runtime's
// own parsing in the started program rather than by an expected string.
LV_TEST(downloadManagerGetsTheArgumentList)
{
    struct Row
    {
        const char *name;
        Strings arguments;
    };
    const std::vector<Row> rows = {
        {"one link", {L"/d", L"https://dl.example.com/film.mkv"}},
        {"batch link", {L"/d", L"https://dl.example.com/s01e01.mkv", L"/a", L"/n"}},
        // Whatever a link holds, it arrives as one argument, unread by any shell.
        {"awkward link", {L"/d", L"https://x/a b/\"c\"\\ d&e|f^g%PATH%?x=\\\\\"y\\"}},
        {"non-Latin link", {L"/d", L"https://x/فیلم ۱.mkv"}},
        {"empty argument", {L"/d", L""}},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        FakeProgramFolders programs;
        programs.install(1);
        const std::wstring program = lv::win::findDownloadManager(lv::win::downloadManagerLocations(programs.folders()));
        LV_CHECK(!program.empty());
        const std::wstring out = programs.file(L"arguments.bin");
        const Environment record(L"LV_PRINT_ARGS_OUT", out);
        const lv::win::StartedProgram started = lv::win::startProgram(program, row.arguments);
        LV_CHECK(started.started());
        // The file is complete only after the program has ended. The limit of 20 seconds makes a
        // hanging program fail the case instead of blocking the run.
        LV_COMPARE(started.waitForEnd(20'000), lv::win::StartedProgram::Wait::Ended);
        LV_COMPARE(readArguments(out), row.arguments);
    }
}

LV_TEST(startWaitsOnlyWhenAsked)
{
    FakeProgramFolders programs;
    const std::wstring program = programs.install(0);
    const Environment record(L"LV_PRINT_ARGS_OUT", programs.file(L"arguments.bin"));
    const Environment sleep(L"LV_PRINT_ARGS_SLEEP_MS", L"1500");
    const lv::win::StartedProgram started = lv::win::startProgram(program, {L"/d", L"https://x/a"});
    LV_CHECK(started.started());
    LV_CHECK(started.handle() != nullptr);
    // A wait of 0 only asks for the present state. The program sleeps 1.5 seconds after writing,
    // so Running shows that startProgram() did not wait for its end.
    LV_COMPARE(started.waitForEnd(0), lv::win::StartedProgram::Wait::Running);
    // Also needed for the clean-up: Windows does not delete the file of a program that is still
    // running.
    LV_COMPARE(started.waitForEnd(20'000), lv::win::StartedProgram::Wait::Ended);
}

LV_TEST(startRefusals)
{
    FakeProgramFolders programs;
    struct Row
    {
        const char *name;
        std::wstring program;
    };
    // The program cmd.exe does exist on the system's search path, so a start that searched would
    // succeed and fail this case. A quote cannot be part of a Windows file name, and inside the
    // command line it would end the quoted program path early.
    const std::vector<Row> rows = {
        {"missing program", programs.root() + L"\\Internet Download Manager\\IDMan.exe"},
        // Only the file named is started: no search along the path.
        {"bare name", L"cmd.exe"},
        {"empty", L""},
        {"quote in the path", programs.root() + L"\\a\" b.exe"},
    };
    for (const Row &row : rows) {
        lvt::setRow(row.name);
        const lv::win::StartedProgram started = lv::win::startProgram(row.program, {L"/d", L"https://x/a"});
        LV_CHECK(!started.started());
        LV_CHECK(started.error() != 0);
        // Waiting for a program that was not started must report Failed, so that it cannot be
        // mistaken for one that has ended.
        LV_COMPARE(started.waitForEnd(0), lv::win::StartedProgram::Wait::Failed);
    }
}
