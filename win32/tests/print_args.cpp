// Stands in for a started program: writes the arguments it was given (not its
// own name), each ended by a zero character, as UTF-16 to the file named by
// LV_PRINT_ARGS_OUT; then waits LV_PRINT_ARGS_SLEEP_MS milliseconds if set.
#include <cstdio>
#include <cwchar>
#include <cstdlib>

#include <windows.h>

int wmain(int argc, wchar_t **argv)
{
    const wchar_t *out = _wgetenv(L"LV_PRINT_ARGS_OUT");
    if (!out || !*out)
        return 2;
    FILE *file = _wfopen(out, L"wb");
    if (!file)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], sizeof(wchar_t), std::wcslen(argv[i]) + 1, file);
    std::fclose(file);
    if (const wchar_t *sleep = _wgetenv(L"LV_PRINT_ARGS_SLEEP_MS"))
        Sleep(DWORD(std::wcstoul(sleep, nullptr, 10)));
    return 0;
}
