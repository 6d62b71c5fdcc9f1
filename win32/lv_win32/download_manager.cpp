/*
 * Looks for a download manager in fixed folders and starts programs with correctly quoted
 * arguments. programFolders() feeds downloadManagerLocations(), whose paths findDownloadManager()
 * tests in order, and startProgram() runs a path with arguments built by commandLine(). The
 * returned StartedProgram owns the process handle and can wait for the end. An empty path from a
 * failed search is refused by startProgram() as an invalid parameter.
 */
#include "lv_win32/download_manager.h"

#include <utility>

#include <windows.h>

namespace lv::win {

namespace {

// A program path cannot hold a quote, and argv[0] is read up to the next quote
// without escapes, so it is only quoted.
std::wstring quotedProgram(const std::wstring &program)
{
    return L'"' + program + L'"';
}

// Quotes one argument so that the usual Windows argument parsing gives back the same text. An
// empty argument becomes a pair of quotes, as it would otherwise vanish from the line.
std::wstring quotedArgument(const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted(1, L'"');
    // Length of the current run of backslashes, held back until the next character shows whether
    // they need doubling.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    // Those before the closing quote are doubled, so it still closes.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

} // namespace

std::vector<std::wstring> programFolders()
{
    // The order is the search order, so a copy in the x86 folder wins when both exist.
    return {L"C:\\Program Files (x86)", L"C:\\Program Files"};
}

std::vector<std::wstring> downloadManagerLocations(const std::vector<std::wstring> &folders)
{
    std::vector<std::wstring> locations;
    for (const std::wstring &folder : folders)
        locations.push_back(folder + L"\\Internet Download Manager\\IDMan.exe");
    return locations;
}

bool programExists(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A folder of that name does not count as a program, and neither does a path whose attributes
    // cannot be read.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring findDownloadManager(const std::vector<std::wstring> &locations)
{
    for (const std::wstring &location : locations) {
        if (programExists(location))
            return location;
    }
    return {};
}

std::wstring commandLine(const std::wstring &program, const std::vector<std::wstring> &arguments)
{
    std::wstring line = quotedProgram(program);
    for (const std::wstring &argument : arguments)
        line += L' ' + quotedArgument(argument);
    return line;
}

StartedProgram::StartedProgram(void *process, unsigned long error)
    : m_process(process), m_error(error)
{
}

StartedProgram::~StartedProgram()
{
    if (m_process)
        CloseHandle(m_process);
}

// The source gives up its handle, so just one object closes it. Waiting on the emptied object
// returns Failed.
StartedProgram::StartedProgram(StartedProgram &&other) noexcept
    : m_process(std::exchange(other.m_process, nullptr)), m_error(other.m_error)
{
}

StartedProgram &StartedProgram::operator=(StartedProgram &&other) noexcept
{
    // Without this test, self-assignment would close the handle and then keep using it.
    if (this != &other) {
        if (m_process)
            CloseHandle(m_process);
        m_process = std::exchange(other.m_process, nullptr);
        m_error = other.m_error;
    }
    return *this;
}

// Zero milliseconds only polls. Running means the time ran out, and the caller may wait again.
StartedProgram::Wait StartedProgram::waitForEnd(unsigned long milliseconds) const
{
    if (!m_process)
        return Wait::Failed;
    switch (WaitForSingleObject(m_process, milliseconds)) {
    case WAIT_OBJECT_0:
        return Wait::Ended;
    case WAIT_TIMEOUT:
        return Wait::Running;
    default:
        return Wait::Failed;
    }
}

StartedProgram startProgram(const std::wstring &program, const std::vector<std::wstring> &arguments)
{
    // A quote in the path would end argv[0] early, as quotedProgram() does not escape it.
    if (program.empty() || program.find(L'"') != std::wstring::npos)
        return StartedProgram(nullptr, ERROR_INVALID_PARAMETER);
    // CreateProcessW may write into the command line.
    std::wstring line = commandLine(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // The path is also passed on its own, so Windows does not have to guess where the program name
    // ends in the line. No handles are inherited.
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return StartedProgram(nullptr, GetLastError());
    // Only the process handle is kept for waiting. Closing either handle does not stop the
    // program.
    CloseHandle(process.hThread);
    return StartedProgram(process.hProcess, 0);
}

} // namespace lv::win
