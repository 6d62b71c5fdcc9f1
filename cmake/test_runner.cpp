// The main of a folder's test executable: runs the one test its first
// argument names, with the rest of the arguments, as if it were its own
// program.
#include "test_runner.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <string>

namespace lv::testing {

namespace {

std::map<std::string, TestMain> &registry()
{
    static std::map<std::string, TestMain> tests;
    return tests;
}

bool &registryBroken()
{
    static bool broken = false;
    return broken;
}

const char *runningTest = "";

std::string stemOf(const char *file)
{
    std::string name(file);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerTestMain(const char *file, TestMain main)
{
    const bool added = registry().emplace(stemOf(file), main).second;
    if (!added) {
        std::fprintf(stderr, "two mains for the test %s\n", stemOf(file).c_str());
        registryBroken() = true;
    }
    return added;
}

const char *currentTest()
{
    return runningTest;
}

} // namespace lv::testing

int main(int argc, char *argv[])
{
    const auto &tests = lv::testing::registry();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (lv::testing::registryBroken())
        return 2;
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s TEST [Qt Test arguments]\ntests:\n", argv[0]);
        for (const auto &[name, main] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The test runs under its own name: its settings, caches and standard
    // folders are its own, as when each test was a program, so tests running
    // side by side do not share them.
    lv::testing::runningTest = argv[1];
    QCoreApplication::setApplicationName(QString::fromLatin1(argv[1]));
    argv[1] = argv[0];
    return test->second(argc - 1, argv + 1);
}
