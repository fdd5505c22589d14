#pragma once

#include <benchmark/benchmark.h>

namespace zaz {

// The main of a benchmark that needs a Qt application object (QCoreApplication,
// QApplication): it is made before the first benchmark and destroyed when main returns,
// before Qt's own objects of static lifetime. An application kept in a function-local
// static outlives those and crashes the process at exit, after the figures are printed.
template <typename Application> int runBenchmarksIn(int argc, char **argv)
{
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zaz
