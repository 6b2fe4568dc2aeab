#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "basekit/DataBuffer.h"
#include "dissect/ResultCode.h"
#include "basekit/FrameData.h"

class TraceFile;

// Reads a trace file's packets in order and parses them into frame records on a
// thread of its own, a few batches ahead of the engine that takes them, so that a
// post analysis reads and parses while it analyses. When no thread can be started
// each batch is read when it is taken.
//
// Threads: everything public on the one consumer thread. The reading thread fills
// only batches the consumer has handed back; a batch changes hands under m_mutex,
// once per kBatchSize packets. Memory: kBatches batches of kBatchSize records and
// packet buffers, whatever the file's size.
class FrameReadAhead {
public:
    static constexpr uint32_t kBatchSize = 512;
    static constexpr uint32_t kBatches = 4;

    // A run of packets in file order: entry i is packet first + i, read with its
    // bytes into records[i] when results[i] is RESULT_OK (else results[i] is what
    // reading it returned).
    struct Batch {
        uint32_t first = 0;
        uint32_t count = 0;
        std::unique_ptr<FrameData[]> records;
        std::unique_ptr<ResultCode[]> results;
        std::unique_ptr<DataBuffer[]> buffers;  // the bytes records[i].data points into
    };

    // Packets 0 to count - 1 of file (which outlives this object).
    FrameReadAhead(TraceFile& file, uint32_t count);
    // Stops the reading thread at its next packet and waits for it.
    ~FrameReadAhead();
    FrameReadAhead(const FrameReadAhead&) = delete;
    FrameReadAhead& operator=(const FrameReadAhead&) = delete;

    // The next batch; null after the last. The batch stays valid until the next call.
    Batch* Next();

private:
    void Fill(Batch& batch, uint32_t first);
    void Run();

    TraceFile& m_file;
    const uint32_t m_count;
    Batch m_batches[kBatches];
    std::mutex m_mutex;
    std::condition_variable m_ready;  // a batch was filled
    std::condition_variable m_space;  // a batch was handed back, or stop
    uint32_t m_filled = 0;    // batches the reader has filled; guarded by m_mutex
    uint32_t m_returned = 0;  // batches the consumer has handed back; guarded by m_mutex
    bool m_stop = false;      // guarded by m_mutex
    uint32_t m_taken = 0;     // batches given to the consumer; consumer thread only
    const uint32_t m_batchCount;
    std::thread m_reader;     // not joinable when no thread could be started
};
