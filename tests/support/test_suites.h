#pragma once

#include <span>

namespace zaz {

// One QtTest suite of a test program: its class name, and the function that QTEST_MAIN
// wrote for it in place of main (tests/support/suite_main.h).
struct TestSuite {
    const char *name;
    int (*run)(int argc, char **argv);
};

// The main of a test program that holds several suites. `program Suite [QTest options]`
// runs that suite alone, as its own program did; without a suite's name, every suite runs
// in turn with the options given. A name that is no suite's lists them and fails.
int runTestSuites(std::span<const TestSuite> suites, int argc, char **argv);

} // namespace zaz
