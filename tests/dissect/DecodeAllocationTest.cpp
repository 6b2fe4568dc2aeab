// The decode behind the packet list allocates nothing once its buffers have
// grown: every real capture, whole and cut to a small snap length, decoded twice;
// the second pass must not call malloc at all (exceptions thrown for cut frames
// included). Counted through the sanitizer runtime's allocation hooks, so it runs
// in the sanitizer builds CI tests with.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "TraceFileTestSupport.h"
#include "dissect/DissectEngine.h"
#include "dissect/TraceFileBytes.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

using namespace tracetest;

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_mallocs{0};

void CountMalloc(const volatile void*, size_t) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_mallocs.fetch_add(1, std::memory_order_relaxed);
    }
}
void IgnoreFree(const volatile void*) {}

// A copy of the capture with every record cut to snapLength bytes (wire length
// kept), as a capture with that snap length stores it.
void WriteCut(const std::string& source, const std::string& path, uint32_t snapLength) {
    std::vector<uint8_t> bytes = ReadBytes(source);
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 24);
    for (size_t pos = 24; pos + 16 <= bytes.size();) {
        const uint32_t captured = GetLE32(&bytes[pos + 8]);
        const uint32_t kept = std::min(captured, snapLength);
        PutLE32(&bytes[pos + 8], kept);
        out.insert(out.end(), bytes.begin() + pos, bytes.begin() + pos + 16 + kept);
        pos += 16 + captured;
    }
    WriteBytes(path, out.data(), out.size());
}

const std::vector<int> kAllColumns = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Mallocs of the second pass of decode(engine, index) over every packet of path.
template <typename Decode>
uint64_t MallocsOfSecondPass(const std::string& path, Decode decode) {
    auto file = OpenIndexed(path);
    if (file == nullptr) {
        return ~0ull;
    }
    DissectEngine engine(file.get());
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        decode(engine, i);
    }
    g_mallocs = 0;
    g_counting = true;
    for (uint32_t i = 0; i < file->GetPacketCount(); ++i) {
        decode(engine, i);
    }
    g_counting = false;
    return g_mallocs.load();
}

// The two per-packet paths of the list: the decode into a record, and every
// column's text into one reused row.
uint64_t MallocsOfSecondPass(const std::string& path) {
    DataBuffer buffer;
    PacketInfo info;
    const uint64_t decode = MallocsOfSecondPass(
        path, [&](DissectEngine& engine, uint32_t i) { engine.GetPacketInfo(i, &buffer, &info); });
    std::vector<std::string> row;
    const uint64_t rows = MallocsOfSecondPass(
        path, [&](DissectEngine& engine, uint32_t i) { engine.FillSummary(i, kAllColumns, row); });
    EXPECT_EQ(decode, 0u) << "record decode";
    EXPECT_EQ(rows, 0u) << "summary rows";
    return decode + rows;
}

TEST(DecodeAllocationTest, SummaryDecodeAllocatesNothingAfterWarmUp) {
    if (__sanitizer_install_malloc_and_free_hooks == nullptr ||
        __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree) == 0) {
        GTEST_SKIP() << "needs a sanitizer runtime to count allocations";
    }
    ScratchDir dir;
    for (const char* capture : {"arp-vlan.pcap", "dns.pcap", "http.pcap", "http-nsec.pcap", "icmp-frag.pcap",
                                "mixed.pcap", "pop3.pcap", "smtp.pcap", "ssdp.pcap"}) {
        SCOPED_TRACE(capture);
        EXPECT_EQ(MallocsOfSecondPass(Capture(capture)), 0u) << "whole frames";
        const std::string cut = dir / (std::string("cut-") + capture);
        WriteCut(Capture(capture), cut, 96);
        EXPECT_EQ(MallocsOfSecondPass(cut), 0u) << "frames cut to 96 bytes";
    }
}

}  // namespace
