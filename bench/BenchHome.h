#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

// Runs the registered benchmarks with settings and data folders in a temporary home, so a
// benchmark never reads or rewrites the user's real files.
inline int runBenchmarksInTemporaryHome(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        ::setenv(variable, QFile::encodeName(home.path()).constData(), 1);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
