#include "probecore/engine/CaptureBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/AllocationCounter.h"
#include "probecore/engine/ConstructFrame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes of packet `number`: its number in the first four bytes, then its low byte.
Bytes Numbered(uint32_t number, size_t size) {
    Bytes bytes(size, uint8_t(number));
    for (size_t i = 0; i < 4 && i < size; ++i) {
        bytes[i] = uint8_t(number >> (24 - 8 * i));
    }
    return bytes;
}

struct Source {
    explicit Source(Bytes data, uint64_t time = 0, uint32_t wire = 0) : bytes(std::move(data)) {
        frame.data = bytes.data();
        frame.capturedLength = uint32_t(bytes.size());
        frame.wireLength = wire;
        frame.timestamp = time;
    }
    Bytes bytes;
    ConstructFrame frame;
};

// Appends while it fits; the count appended.
uint32_t Fill(CaptureBuffer& buffer, size_t frameSize, uint32_t first = 0) {
    uint32_t appended = 0;
    while (buffer.Fits(uint32_t(frameSize))) {
        Source source(Numbered(first + appended, frameSize));
        buffer.Append(source.frame);
        ++appended;
    }
    return appended;
}

TEST(CaptureBufferTest, AllocateRefusesSizesItCannotHold) {
    struct Case {
        uint32_t bytes;
        bool ok;
    };
    const Case cases[] = {{0, false}, {CaptureBuffer::kMaxBytes + 1, false}, {0xFFFFFFFFu, false},
                          {4096, true}, {1u << 20, true}};
    for (const Case& c : cases) {
        CaptureBuffer buffer;
        EXPECT_EQ(buffer.Allocate(c.bytes), c.ok) << c.bytes;
        EXPECT_EQ(buffer.GetCapacity(), c.ok ? c.bytes : 0u) << c.bytes;
        // A refused size leaves nothing that could be appended into.
        EXPECT_EQ(buffer.CanEverHold(14), c.ok) << c.bytes;
    }
}

TEST(CaptureBufferTest, FullWhenTheNextRecordWouldPassTheCapacityOrTheIndexRoom) {
    struct Case {
        uint32_t capacity;
        size_t frameSize;
        uint32_t records;  // that fit
    };
    const Case cases[] = {
        {4800, 84, 48},   // 100-byte records fill the 4800 bytes exactly
        {4800, 85, 47},   // 101-byte records: the 48th would pass them
        {4800, 14, 100},  // 30-byte records: the 100 index entries run out first
        {1u << 20, 1514, (1u << 20) / (1514 + 16)},
    };
    for (const Case& c : cases) {
        CaptureBuffer buffer;
        ASSERT_TRUE(buffer.Allocate(c.capacity));
        EXPECT_EQ(Fill(buffer, c.frameSize), c.records) << c.capacity << "/" << c.frameSize;
        EXPECT_LE(buffer.GetBytesInUse(), c.capacity);
        buffer.Publish(true);
        EXPECT_EQ(buffer.GetPacketCount(), c.records);
        // Reset empties it for as many again.
        buffer.Reset();
        EXPECT_EQ(buffer.GetPacketCount(), 0u);
        EXPECT_EQ(Fill(buffer, c.frameSize), c.records);
    }
    CaptureBuffer small;
    ASSERT_TRUE(small.Allocate(4096));
    EXPECT_FALSE(small.CanEverHold(4096 - 15));  // larger than the block with its header
    EXPECT_TRUE(small.CanEverHold(4096 - 16));
}

TEST(CaptureBufferTest, RecordsReadBackAsTheyWereAppended) {
    CaptureBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(1u << 16));
    Source a(Numbered(7, 60), 10000005000, 64);
    Source b(Numbered(8, 1514), 0xFFFFFFFF00000001ull, 0);  // wire length 0: the captured length
    Source c(Bytes{}, 5, 0);
    buffer.Append(a.frame);
    buffer.Append(b.frame);
    buffer.Append(c.frame);
    ASSERT_EQ(buffer.GetPacketCount(), 3u);

    struct Expected {
        const Source* source;
        uint32_t wire;
    };
    const Expected expected[] = {{&a, 64}, {&b, 1514}, {&c, 0}};
    DataBuffer data;
    for (uint32_t i = 0; i < 3; ++i) {
        FrameData out;
        ASSERT_EQ(buffer.GetPacket(i, &data, &out), RESULT_OK) << i;
        const Source& s = *expected[i].source;
        EXPECT_EQ(out.timestamp, s.frame.timestamp) << i;
        EXPECT_EQ(out.capturedLength, s.bytes.size()) << i;
        EXPECT_EQ(out.wireLength, expected[i].wire) << i;
        EXPECT_EQ(Bytes(out.data, out.data + out.capturedLength), s.bytes) << i;
        // Without a buffer only the record header is read.
        FrameData header;
        ASSERT_EQ(buffer.GetPacket(i, nullptr, &header), RESULT_OK);
        EXPECT_EQ(header.data, nullptr);
        EXPECT_EQ(header.capturedLength, s.bytes.size());
    }
    FrameData out;
    EXPECT_EQ(buffer.GetPacket(3, &data, &out), RESULT_FAILED);
    EXPECT_EQ(buffer.GetPacket(0xFFFFFFFFu, &data, &out), RESULT_FAILED);
    EXPECT_EQ(buffer.GetMediumType(), MEDIUM_ETHERNET);
    EXPECT_EQ(buffer.GetCrcLength(), 4u);
}

TEST(CaptureBufferTest, AppendingAllocatesNothing) {
    CaptureBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(1u << 20));
    CaptureBuffer other;
    ASSERT_TRUE(other.Allocate(1u << 20));
    std::vector<Source> sources;
    for (uint32_t i = 0; i < 64; ++i) {
        sources.emplace_back(Numbered(i, 60 + i * 20));
    }
    const size_t before = alloccount::Allocations();
    for (int round = 0; round < 3; ++round) {
        for (const Source& s : sources) {
            while (!buffer.Fits(s.frame.capturedLength)) {
                buffer.SwapWith(other);
            }
            buffer.Append(s.frame);
        }
    }
    EXPECT_EQ(alloccount::Allocations(), before);
}

// A reader lists and copies packets while the receive thread's part appends and,
// at each full block, swaps blocks (what an auto-save does). Every record read
// is whole, and within one generation index i + 1 holds the packet after index
// i's; ASan and TSan see every access.
TEST(CaptureBufferTest, ReadersSeeWholeRecordsWhileBlocksFillAndSwap) {
    CaptureBuffer buffer;
    CaptureBuffer saving;
    ASSERT_TRUE(buffer.Allocate(64 * 1024));
    ASSERT_TRUE(saving.Allocate(64 * 1024));
    constexpr uint32_t kPackets = 20000;
    std::atomic<bool> done{false};
    std::atomic<uint32_t> firstOfBlock{0};
    std::atomic<uint32_t> pairs{0};

    std::thread reader([&] {
        DataBuffer data;
        auto read = [&](uint32_t i, uint32_t& number) {
            FrameData out;
            if (buffer.GetPacket(i, &data, &out) != RESULT_OK) {
                return false;  // swapped since the count was read
            }
            number = uint32_t(out.data[0]) << 24 | uint32_t(out.data[1]) << 16 | uint32_t(out.data[2]) << 8 |
                     out.data[3];
            EXPECT_EQ(Bytes(out.data, out.data + out.capturedLength), Numbered(number, 60 + number % 200))
                << "index " << i;
            return true;
        };
        while (!done.load()) {
            const uint32_t count = buffer.GetPacketCount();
            for (uint32_t i = count > 8 ? count - 8 : 0; i + 1 < count; ++i) {
                const uint64_t generation = buffer.GetGeneration();
                uint32_t a = 0;
                uint32_t b = 0;
                if (read(i, a) && read(i + 1, b) && buffer.GetGeneration() == generation) {
                    EXPECT_EQ(b, a + 1) << "index " << i;
                    ++pairs;
                }
            }
        }
    });
    for (uint32_t n = 0; n < kPackets; ++n) {
        Source s(Numbered(n, 60 + n % 200), n);
        if (!buffer.Fits(s.frame.capturedLength)) {
            buffer.SwapWith(saving);
            firstOfBlock.store(n);
        }
        buffer.Append(s.frame);
        // Some reads happen inside the first block too, however the threads run.
        while (n == 100 && pairs.load() == 0) {
            std::this_thread::yield();
        }
    }
    done.store(true);
    reader.join();
    buffer.Publish(true);
    // The last block holds the packets from the last swap on, every one listed.
    EXPECT_EQ(buffer.GetPacketCount(), kPackets - firstOfBlock.load());
    // The block swapped out holds the packets just before them.
    saving.Publish(true);
    DataBuffer data;
    FrameData last;
    ASSERT_EQ(saving.GetPacket(saving.GetPacketCount() - 1, &data, &last), RESULT_OK);
    EXPECT_EQ(uint32_t(last.data[3]) | uint32_t(last.data[2]) << 8, (firstOfBlock.load() - 1) & 0xFFFF);
}

}  // namespace
