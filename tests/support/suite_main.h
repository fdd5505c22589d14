#pragma once

// In a test program of several suites (one per folder of tests/), each suite's
// QTEST_MAIN(TestClass) writes zaz_suite_TestClass instead of main, and the program's own
// main (tests/support/test_suites.h) calls the one it is asked for. The test programs'
// precompiled header includes this after QtTest, so that suites keep Qt's usual macros.
#include <QtTest/qtest.h>

#undef QTEST_MAIN_WRAPPER
// Qt's wrapper with its name changed: the same set-up, test object and run.
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                                            \
    int zaz_suite_##TestObject(int argc, char *argv[])                                                                 \
    {                                                                                                                  \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                                        \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
