// Stands in for the download manager in the tests: appends one line per run to
// the file named by LV_FAKE_DM_LOG, its own path and then each argument,
// separated by tabs.
//   LV_FAKE_DM_EXIT=<code>       ends with that exit code
//   LV_FAKE_DM_LINGER_MS=<ms>    keeps running that long, then writes a second
//                                line "done" (shows it was not killed)
//   LV_FAKE_DM_BREAK_AFTER=<n>   after the n-th recorded run, takes away its own
//                                execute permission, as if it were uninstalled
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

int envNumber(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

int countLines(const char *path)
{
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    const char *log = std::getenv("LV_FAKE_DM_LOG");
    if (!log || !*log)
        return 2;
    {
        std::ofstream out(log, std::ios::app);
        out << argv[0];
        for (int i = 1; i < argc; ++i)
            out << '\t' << argv[i];
        out << '\n';
    }
    const int breakAfter = envNumber("LV_FAKE_DM_BREAK_AFTER", 0);
    if (breakAfter > 0 && countLines(log) >= breakAfter)
        chmod(argv[0], S_IRUSR | S_IWUSR);

    const int lingerMs = envNumber("LV_FAKE_DM_LINGER_MS", 0);
    if (lingerMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(lingerMs));
        std::ofstream(log, std::ios::app) << "done\n";
    }
    return envNumber("LV_FAKE_DM_EXIT", 0);
}
