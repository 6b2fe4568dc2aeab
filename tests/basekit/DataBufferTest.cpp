#include <gtest/gtest.h>

#include <cstring>

#include "basekit/DataBuffer.h"
namespace {

TEST(DataBuffer, GrowsAndRefusesWhatCannotFit) {
    DataBuffer buffer;
    ASSERT_NE(buffer.Allocate(100, 16), nullptr);
    EXPECT_EQ(buffer.capacity, 116u);
    EXPECT_EQ(buffer.size, 100u);
    void* first = buffer.data;
    EXPECT_EQ(buffer.Allocate(50, 16), first);  // fits: the block stays
    EXPECT_EQ(buffer.size, 100u);
    std::memset(buffer.Allocate(4000, 0), 0x5a, 4000);
    EXPECT_EQ(buffer.capacity, 4000u);
    // length + extra past 32 bits must fail, not wrap into a tiny block.
    EXPECT_EQ(buffer.Allocate(UINT32_MAX, 16), nullptr);
    EXPECT_EQ(buffer.capacity, 0u);
}

}  // namespace
