#pragma once
// A main for benchmarks that drive windows: an application object, offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchSupport.h"
#include "app/AppSetup.h"

namespace bench_support {

// For benchmarks that drive windows.
inline int runOffscreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareApplication();
    QApplication app(argc, argv);
    platform::setUpApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
