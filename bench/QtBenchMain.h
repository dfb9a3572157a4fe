#pragma once
// The main of a benchmark program whose code needs a Qt application object
// (windows, painters, fonts); no screen is used.
#include <QApplication>
#include <benchmark/benchmark.h>

// `registerCases` adds benchmarks that need the application object.
inline int RunBenchmarksWithQt(int argc, char** argv, void (*registerCases)() = nullptr)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (registerCases)
        registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
