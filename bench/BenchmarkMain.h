// The main of a Google Benchmark program whose every benchmark needs the
// dictionaries: it refuses to run any of them without, rather than report
// each one skipped and end as if all was well.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "bench/FullDictFolder.h"

namespace tavrini::bench {

// Runs the benchmarks that the command line selects unless `missing` gives a
// reason why the dictionaries are not there; then the program ends with that
// reason in one line and exit status 2. The command line is read first, so
// that --help answers without them.
inline int RunBenchmarksNeeding(int argc, char** argv, std::string (*missing)()) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RefuseWhenMissing(argv[0], missing());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tavrini::bench
