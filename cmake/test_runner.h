// Force-included into every test file: the tests of one folder are one
// executable, and each file's main becomes a registered entry point that the
// runner picks by the file's name (its CTest name).
#pragma once

#include <QtTest/qtest.h>

namespace lv::testing {
using TestMain = int (*)(int, char **);
bool registerTestMain(const char *file, TestMain main);
// The name of the test this run of the executable runs: the first argument
// that runs it again in a child process.
const char *currentTest();
} // namespace lv::testing

#define LV_TEST_CONCAT2(a, b) a##b
#define LV_TEST_CONCAT(a, b) LV_TEST_CONCAT2(a, b)

#define LV_TEST_MAIN_AS(fn, argc, argv)                                                                 \
    static int fn(int argc, char *argv[]);                                                              \
    [[maybe_unused]] static const bool LV_TEST_CONCAT(fn, Registered) =                                 \
        ::lv::testing::registerTestMain(__FILE__, &fn);                                                 \
    static int fn(int argc, char *argv[])

// For a test with a main of its own: LV_TEST_MAIN(argc, argv) { ... }
#define LV_TEST_MAIN(argc, argv) LV_TEST_MAIN_AS(LV_TEST_CONCAT(lvTestMain, __COUNTER__), argc, argv)

// QTEST_MAIN and its kin all expand to this one macro.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                             \
    LV_TEST_MAIN(argc, argv)                                                                            \
    {                                                                                                   \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                         \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                              \
        __VA_ARGS__                                                                                     \
        TestObject tc;                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                      \
        return QTest::qExec(&tc, argc, argv);                                                           \
    }
