#include "probecore/engine/FrameReadAhead.h"

#include <algorithm>
#include <system_error>

#include "basekit/VaeLogger.h"
#include "dissect/TraceFile.h"

FrameReadAhead::FrameReadAhead(TraceFile& file, uint32_t count)
    : m_file(file),
      m_count(count),
      m_batchCount(static_cast<uint32_t>((uint64_t(count) + kBatchSize - 1) / kBatchSize)) {
    for (Batch& batch : m_batches) {
        batch.records = std::make_unique<FrameData[]>(kBatchSize);
        batch.results = std::make_unique<ResultCode[]>(kBatchSize);
        batch.buffers = std::make_unique<DataBuffer[]>(kBatchSize);
    }
    try {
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
    for (uint32_t i = 0; i < batch.count; ++i) {
        batch.results[i] = m_file.GetPacket(first + i, &batch.buffers[i], &batch.records[i]);
    }
}

void FrameReadAhead::Run() {
    for (uint32_t n = 0; n < m_batchCount; ++n) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_space.wait(lock, [&] { return m_stop || n - m_returned < kBatches; });
            if (m_stop) {
                return;
            }
        }
        Fill(m_batches[n % kBatches], n * kBatchSize);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_filled = n + 1;
        }
        m_ready.notify_one();
    }
}

FrameReadAhead::Batch* FrameReadAhead::Next() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The batch given last is done with.
    if (m_taken > m_returned) {
        m_returned = m_taken;
        m_space.notify_one();
    }
    if (m_taken == m_batchCount) {
        return nullptr;
    }
    Batch& batch = m_batches[m_taken % kBatches];
    if (m_reader.joinable()) {
        m_ready.wait(lock, [&] { return m_filled > m_taken; });
    } else {
        lock.unlock();
        Fill(batch, m_taken * kBatchSize);
    }
    ++m_taken;
    return &batch;
}
