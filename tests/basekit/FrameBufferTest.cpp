/*
 * Checks how FrameBuffer guards its reads: a range inside the captured bytes gives a pointer or an
 * integer, any other gives an exception. One table of reads runs against the same 60 captured
 * bytes under three wire lengths, so only the kind of exception may differ between runs. The
 * integer getters are then checked for byte order and bounds, and SlicedException for being caught
 * and copied as its base, VaeException.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basekit/FrameBuffer.h"

namespace {

struct ReadCase {
    uint32_t offset;
    uint32_t length;
    bool ok;
};

// Reads against a 60-byte capture; the huge ones would wrap a naive offset + length.
const ReadCase kReads[] = {
    {0, 60, true},
    {58, 2, true},
    {60, 0, true},
    {58, 4, false},
    {61, 0, false},
    {0xFFFFFFFF, 2, false},
    {2, 0xFFFFFFFF, false},
    {0xFFFFFFFF, 0xFFFFFFFF, false},
    {0xFFFFFFF0, 0x20, false},
};

// wire length -> the exception a failed read gives: sliced only when bytes were cut at capture.
TEST(FrameBuffer, ReadsAndTheirExceptions) {
    // The block is longer than the 60 bytes declared captured, so a refusal comes from the capture
    // length and not from the end of the memory.
    std::vector<uint8_t> bytes(1514, 0xab);
    const struct {
        uint32_t wire;
        bool sliced;
    } frames[] = {{1514, true}, {60, false}, {0, false}};
    for (const auto& f : frames) {
        const FrameBuffer frame(bytes.data(), 0, 60, f.wire);
        for (const ReadCase& r : kReads) {
            const std::string where = "wire " + std::to_string(f.wire) + ", read " +
                                      std::to_string(r.offset) + "+" + std::to_string(r.length);
            if (r.ok) {
                EXPECT_EQ(frame.GetPointer(r.offset, r.length), bytes.data() + r.offset) << where;
                continue;
            }
            // SlicedException derives from VaeException, so its handler has to come first, or the
            // base handler would take both.
            try {
                frame.GetPointer(r.offset, r.length);
                ADD_FAILURE() << where << ": no exception";
            } catch (const SlicedException& e) {
                EXPECT_TRUE(f.sliced) << where;
                EXPECT_STREQ(e.what(), "Packet size limited during capture");
            } catch (const VaeException& e) {
                EXPECT_FALSE(f.sliced) << where;
                EXPECT_STREQ(e.what(), "Offset exceeds packet buffer boundary");
            }
        }
    }
}

TEST(FrameBuffer, IntegersAreBigEndianAndChecked) {
    const uint8_t bytes[] = {0x08, 0x00, 0x12, 0x34, 0x56, 0x78};
    const FrameBuffer frame(bytes, 0, sizeof(bytes), 0);
    EXPECT_EQ(frame.GetUint16(0), 0x0800);
    EXPECT_EQ(frame.GetUint32(2), 0x12345678u);
    EXPECT_EQ(frame.GetUint8(5), 0x78);
    // Bytes 5 and 6 are needed but the last index is 5: a range that is only partly inside fails
    // as a whole.
    EXPECT_THROW(frame.GetUint16(5), VaeException);
    EXPECT_THROW(frame.GetUint32(3), VaeException);
    EXPECT_THROW(frame.GetUint8(6), VaeException);
}

TEST(FrameBuffer, SlicedIsCaughtAsVaeAndCopies) {
    const uint8_t bytes[4] = {};
    const FrameBuffer frame(bytes, 0, 4, 100);
    try {
        frame.GetUint32(2);
        FAIL() << "no exception";
    } catch (const VaeException& e) {
        EXPECT_NE(dynamic_cast<const SlicedException*>(&e), nullptr);
        const VaeException copy = e;
        EXPECT_STREQ(copy.what(), "Packet size limited during capture");
    }
}

}  // namespace
