#pragma once

// What the file benchmarks measure a reader against: expat's own parse of the same
// bytes, timed on the same thread in the same run.

#include <benchmark/benchmark.h>
#include <expat.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <climits>
#include <string>

namespace benchsupport {

// The CPU time of the calling thread, in seconds.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The page faults the calling thread has taken: fresh memory's first touch, which on
// a virtual machine can cost more than the parse that touches it.
inline double ThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Has the allocator keep what is freed, large blocks included, so that the reader and
// the reference both run on memory mapped in by an earlier round. Otherwise the
// reference's one large buffer comes back from the allocator's cache while the
// reader's several fresh ones are mapped in a page at a time, and the ratio measures
// which side the allocator happened to favour; the faults are stated beside it.
inline bool KeepFreedMemory() {
    return mallopt(M_MMAP_THRESHOLD, 1 << 30) == 1 && mallopt(M_TRIM_THRESHOLD, INT_MAX) == 1;
}

// expat reading bytes whole with nothing set up: the reference.
inline void BareParse(const std::string& bytes) {
    const XML_Parser parser = XML_ParserCreate(nullptr);
    benchmark::DoNotOptimize(XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE));
    XML_ParserFree(parser);
}

}  // namespace benchsupport
