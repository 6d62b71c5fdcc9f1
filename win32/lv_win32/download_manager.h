#pragma once

// Standard C++ and Win32 only (no Qt).

#include <string>
#include <vector>

namespace lv::win {

// The 32-bit, then the 64-bit program folder.
std::vector<std::wstring> programFolders();

// Where the download manager's program is looked for, in this order: its
// folder under each of the program folders.
std::vector<std::wstring> downloadManagerLocations(const std::vector<std::wstring> &folders = programFolders());

// An existing file (not a folder) at the path.
bool programExists(const std::wstring &path);

// The first location holding the program; empty when none does.
std::wstring findDownloadManager(const std::vector<std::wstring> &locations = downloadManagerLocations());

// The command line that hands the arguments to the program one by one, each
// read back whole by the usual command-line parsing; no shell ever sees it.
std::wstring commandLine(const std::wstring &program, const std::vector<std::wstring> &arguments);

// A started program; the handle is closed with it.
class StartedProgram
{
public:
    StartedProgram() = default;
    StartedProgram(void *process, unsigned long error);
    ~StartedProgram();
    StartedProgram(StartedProgram &&other) noexcept;
    StartedProgram &operator=(StartedProgram &&other) noexcept;
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    bool started() const { return m_process != nullptr; }
    unsigned long error() const { return m_error; } // GetLastError() when not started
    // The process handle, signalled when the program ends.
    void *handle() const { return m_process; }

    enum class Wait { Ended, Running, Failed };
    Wait waitForEnd(unsigned long milliseconds) const;

private:
    void *m_process = nullptr;
    unsigned long m_error = 0;
};

// Starts exactly this program file (no search path, no shell) with the
// arguments, inheriting no handles.
StartedProgram startProgram(const std::wstring &program, const std::vector<std::wstring> &arguments);

} // namespace lv::win
