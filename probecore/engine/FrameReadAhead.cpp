/*
 * Moves packets through a ring of batches, from a reading thread to the consumer and on to an
 * optional counting thread. Batch n lives in slot n % kBatches; m_filled, m_taken and m_released
 * only grow, and m_filled - m_released is the number of slots in use by the threaded reader.
 * CountingLane follows its owner through two atomics: m_allowed tells it how far it may go, m_done
 * tells the owner how far it got.
 */
#include "probecore/engine/FrameReadAhead.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "basekit/VaeLogger.h"
#include "dissect/TraceFile.h"
#include "probecore/engine/VaEngine.h"

// The batch count rounds up: 1025 packets give (1025 + 511) / 512 = 3 batches, the last holding
// one packet. The sum is 64-bit so that a count near UINT32_MAX does not wrap.
FrameReadAhead::FrameReadAhead(TraceFile& file, uint32_t count, uint32_t crcLength,
                               ConstructFailures& failures)
    : m_file(file),
      m_count(count),
      m_crcLength(crcLength),
      m_failures(failures),
      m_batchCount(static_cast<uint32_t>((uint64_t(count) + kBatchSize - 1) / kBatchSize)) {
    for (Batch& batch : m_batches) {
        batch.records = std::make_unique<FrameData[]>(kBatchSize);
        batch.frames = std::make_unique<ConstructFrame[]>(kBatchSize);
        batch.results = std::make_unique<ResultCode[]>(kBatchSize);
        batch.buffers = std::make_unique<DataBuffer[]>(kBatchSize);
    }
    try {
        // Started last, because Run fills the arrays allocated above.
        m_reader = std::thread(&FrameReadAhead::Run, this);
    } catch (const std::system_error& e) {
        VaeLogger::AddLineV("No read-ahead thread (%s): packets are read as they are analysed", e.what());
    }
}

FrameReadAhead::~FrameReadAhead() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_space.notify_one();
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

void FrameReadAhead::Fill(Batch& batch, uint32_t first) {
    batch.first = first;
    batch.count = std::min(kBatchSize, m_count - first);
    m_file.GetPackets(first, batch.count, batch.buffers.get(), batch.records.get(), batch.results.get());
    // Every record is counted: one too short to parse goes on unparsed.
    ConstructFrame::ConstructRecords(batch.frames.get(), batch.records.get(), batch.results.get(), batch.count, first,
                                     m_crcLength, m_failures);
}

void FrameReadAhead::Run() {
    for (uint32_t n = 0; n < m_batchCount; ++n) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Ring full: with nothing released the reader stops at n = 16 and goes on once
            // m_released reaches 8.
            if (n - m_released == kBatches) {
                m_readerWaits = true;
                m_space.wait(lock, [&] { return m_stop || n - m_released <= kBatches / 2; });
                m_readerWaits = false;
            }
            if (m_stop) {
                return;
            }
        }
        // Filled without the lock: the consumer cannot reach this slot until m_filled covers it.
        Fill(m_batches[n % kBatches], n * kBatchSize);
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_filled = n + 1;
            wake = m_consumerWaits;
        }
        if (wake) {
            m_ready.notify_one();
        }
    }
}

FrameReadAhead::Batch* FrameReadAhead::Take() {
    if (m_taken == m_batchCount) {
        return nullptr;
    }
    Batch& batch = m_batches[m_taken % kBatches];
    if (m_reader.joinable()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_filled == m_taken) {
            m_consumerWaits = true;
            m_ready.wait(lock, [&] { return m_filled > m_taken; });
            m_consumerWaits = false;
        }
    } else {
        Fill(batch, m_taken * kBatchSize);
    }
    ++m_taken;
    return &batch;
}

void FrameReadAhead::Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_released;
    // While the reader waits, m_filled equals its n, so this is the same test as in Run. Without a
    // reading thread m_filled stays 0, but m_readerWaits is then false and the subtraction is not
    // evaluated.
    if (m_readerWaits && m_filled - m_released <= kBatches / 2) {
        m_space.notify_one();
    }
}

CountingLane::CountingLane(FrameReadAhead& packets, VaEngine& engine) : m_packets(packets), m_engine(engine) {
    try {
        m_thread = std::thread(&CountingLane::Run, this);
    } catch (const std::system_error& e) {
        VaeLogger::AddLineV("No counting thread (%s): the engine runs in one", e.what());
    }
}

CountingLane::~CountingLane() {
    // A lane inside a range it has already loaded finishes that range before it sees kStopped.
    m_allowed.store(kStopped, std::memory_order_release);
    m_allowed.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CountingLane::Allow(uint32_t end) {
    Allow(end, kWakeStep);
}

void CountingLane::Allow(uint32_t end, uint32_t wakeStep) {
    const uint32_t allowed = m_allowed.load(std::memory_order_relaxed);
    if (end > allowed) {
        // Sequentially consistent with the lane's own pair (waiting mark, then
        // allowed): either the lane sees the new end before it sleeps or this sees it
        // sleeping.
        m_allowed.store(end);
    }
    // What was allowed before without a wake-up counts too.
    const uint32_t waitingAt = m_waitingAt.load();
    // A lane waiting at 1000 with a wakeStep of 2048 sleeps on until 3048 is allowed; CatchUp
    // passes 1, so a single packet wakes it.
    if (waitingAt != kNotWaiting && std::max(end, allowed) - waitingAt >= wakeStep) {
        m_allowed.notify_one();
    }
}

// Needs a running lane when end is above m_done, since nothing else advances m_done.
void CountingLane::CatchUp(uint32_t end) {
    Allow(end, 1);
    for (uint32_t done = m_done.load(std::memory_order_acquire); done < end;
         done = m_done.load(std::memory_order_acquire)) {
        m_done.wait(done, std::memory_order_acquire);
    }
}

void CountingLane::Run() {
    uint32_t next = 0;
    for (;;) {
        const uint32_t allowed = m_allowed.load(std::memory_order_acquire);
        if (allowed == kStopped) {
            return;
        }
        if (allowed == next) {
            m_waitingAt.store(next);
            if (m_allowed.load() == next) {
                m_allowed.wait(next, std::memory_order_acquire);
            }
            m_waitingAt.store(kNotWaiting, std::memory_order_relaxed);
            // Reads m_allowed afresh, as the new value may be kStopped.
            continue;
        }
        for (; next < allowed; ++next) {
            const FrameReadAhead::Batch& batch = m_packets.BatchOf(next);
            const uint32_t n = next - batch.first;
            if (batch.results[n] == RESULT_OK) {
                // Caught per packet: an exception leaving the thread function would end the
                // process.
                try {
                    m_engine.ProcessCounting(batch.frames[n]);
                } catch (const std::exception& e) {
                    VaeLogger::AddLineV("An exception occurred during Process(index=%u, %s)!", next, e.what());
                }
            }
            // Reached for unparsed packets too, so every finished batch is released. The batch
            // must not be touched after Release, as the reader may refill it.
            if (n + 1 == batch.count) {
                m_packets.Release();
            }
        }
        // Published once per range; the release store pairs with the acquire load in CatchUp, so
        // the owner then sees the counting's results.
        m_done.store(next, std::memory_order_release);
        m_done.notify_one();
    }
}
