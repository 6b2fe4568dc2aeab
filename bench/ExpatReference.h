#pragma once

// What the file benchmarks measure a reader against: expat's own parse of the same
// bytes, timed on the same thread in the same run.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <time.h>

#include <string>

namespace benchsupport {

// The CPU time of the calling thread, in seconds.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// expat reading bytes whole with nothing set up: the reference.
inline void BareParse(const std::string& bytes) {
    const XML_Parser parser = XML_ParserCreate(nullptr);
    benchmark::DoNotOptimize(XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE));
    XML_ParserFree(parser);
}

}  // namespace benchsupport
