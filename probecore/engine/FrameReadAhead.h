#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "basekit/DataBuffer.h"
#include "basekit/FrameData.h"
#include "dissect/ResultCode.h"
#include "probecore/engine/ConstructFrame.h"

class TraceFile;
class VaEngine;

// Reads a trace file's packets in order on a thread of its own, a few batches ahead
// of the post analysis that takes them, and parses each one into its frame there
// (ConstructFrame::ConstructLogged), so that the file is read and the headers are
// parsed while the packets are analysed, and every thread that analyses a packet
// reads the one frame made of it. When no thread can be started each batch is read
// when it is taken.
//
// Threads: Take on the one consumer thread; Release on the consumer thread or on the
// one thread the consumer hands its batches on to (CountingLane), in batch order.
// The reading thread fills only batches that were released; a batch changes hands
// under m_mutex, once per kBatchSize packets. A side that waits is woken only when
// there is work for several batches (the reader: half the ring free), so the
// threads do not wake each other per batch. Memory: kBatches batches of
// kBatchSize records, frames and packet buffers (the first holding the batch's
// records when they are read at once, at most DiskTraceFile::kRunBytes), whatever
// the file's size.
class FrameReadAhead {
public:
    static constexpr uint32_t kBatchSize = 512;
    static constexpr uint32_t kBatches = 16;

    // A run of packets in file order: entry i is packet first + i, read with its
    // bytes into records[i] and parsed into frames[i] when results[i] is RESULT_OK
    // (else results[i] is what reading it returned). The taker may write the frames:
    // they are made anew when the batch is filled again.
    struct Batch {
        uint32_t first = 0;
        uint32_t count = 0;
        std::unique_ptr<FrameData[]> records;
        std::unique_ptr<ConstructFrame[]> frames;
        std::unique_ptr<ResultCode[]> results;
        std::unique_ptr<DataBuffer[]> buffers;  // the bytes records[i].data points into
    };

    // Packets 0 to count - 1 of file (which outlives this object), parsed with
    // crcLength; a parse that throws is counted and logged in failures (which
    // outlives this object too, and is written by the reading thread).
    FrameReadAhead(TraceFile& file, uint32_t count, uint32_t crcLength, ConstructFailures& failures);
    // Stops the reading thread at its next batch and waits for it.
    ~FrameReadAhead();
    FrameReadAhead(const FrameReadAhead&) = delete;
    FrameReadAhead& operator=(const FrameReadAhead&) = delete;

    // Whether a thread reads ahead.
    bool IsThreaded() const { return m_reader.joinable(); }
    // The next batch; null after the last. Valid until it is released; without a
    // reading thread every batch taken before must have been released.
    Batch* Take();
    // Hands back the oldest batch taken and not yet released.
    void Release();
    // The batch that holds packet index, which must be taken and not yet released.
    const Batch& BatchOf(uint32_t index) const { return m_batches[index / kBatchSize % kBatches]; }

private:
    void Fill(Batch& batch, uint32_t first);
    void Run();

    TraceFile& m_file;
    const uint32_t m_count;
    const uint32_t m_crcLength;
    ConstructFailures& m_failures;
    const uint32_t m_batchCount;
    Batch m_batches[kBatches];
    std::mutex m_mutex;
    std::condition_variable m_ready;  // a batch was filled
    std::condition_variable m_space;  // a batch was released, or stop
    uint32_t m_filled = 0;            // batches the reader has filled; guarded by m_mutex
    uint32_t m_released = 0;          // batches handed back; guarded by m_mutex
    bool m_stop = false;              // guarded by m_mutex
    bool m_readerWaits = false;       // guarded by m_mutex
    bool m_consumerWaits = false;     // guarded by m_mutex
    uint32_t m_taken = 0;             // batches given out; consumer thread only
    std::thread m_reader;             // not joinable when no thread could be started
};

// Runs an engine's counting (VaEngine::ProcessCounting: the physical layer, the IP
// host and conversation tables) over the packets of a FrameReadAhead on a thread
// of its own, beside the thread that runs the rest (the owner), reading the
// frames the owner has read (what the owner writes in a frame, its flow mark,
// direction and reassembly fields, the counting does not read). The lane
// takes a packet only once the owner has allowed it (Allow), so it never runs
// ahead of the owner: at a tick, a cancel or the end the owner waits (CatchUp)
// until the lane has reached its packet, and both have then seen the same packets
// while the engine's tick, finish and statistics read them. The lane releases each
// batch when done with it. The counting neither raises events nor changes a frame,
// so it needs nothing from the rest.
//
// Threads: the public methods on the owner's thread. Packets change hands through
// atomics, published every few hundred packets; a lane with nothing to do sleeps
// until a few batches are allowed (or the owner waits for it).
class CountingLane {
public:
    // Starts the thread; IsRunning() false when it could not be started (the owner
    // then runs the whole engine itself). packets and engine outlive the lane.
    CountingLane(FrameReadAhead& packets, VaEngine& engine);
    // Stops the thread where it is and waits for it.
    ~CountingLane();
    CountingLane(const CountingLane&) = delete;
    CountingLane& operator=(const CountingLane&) = delete;

    bool IsRunning() const { return m_thread.joinable(); }
    // Packets below end may be taken (end never goes down; at most the packet count).
    // The owner must be done with them: the lane hands a batch back once it has done
    // the batch's last packet, and the reader may then fill it anew.
    // A lane that waits for packets is woken only once kWakeStep of them are allowed.
    void Allow(uint32_t end);
    // Allow(end), then waits until the lane has done every packet below end.
    void CatchUp(uint32_t end);

    // Packets a waiting lane is let take at once: a wake-up costs the owner a system
    // call, which per few hundred packets would cost more than the lane saves it.
    static constexpr uint32_t kWakeStep = 4 * FrameReadAhead::kBatchSize;

private:
    void Allow(uint32_t end, uint32_t wakeStep);
    void Run();

    FrameReadAhead& m_packets;
    VaEngine& m_engine;
    // m_allowed's value that stops the lane before it takes another packet.
    static constexpr uint32_t kStopped = UINT32_MAX;

    std::atomic<uint32_t> m_allowed{0};  // packets below it may be taken
    std::atomic<uint32_t> m_done{0};     // packets below it are done
    static constexpr uint32_t kNotWaiting = UINT32_MAX;
    std::atomic<uint32_t> m_waitingAt{kNotWaiting};  // the packet a sleeping lane waits to take
    std::thread m_thread;
};
