#pragma once

// One packet search on the job thread: the engine's FindPacket from the row after
// start to the last shown packet. The job writes only its result, which the GUI
// thread reads after the job has ended.

#include <cstdint>
#include <string>

#include "gui/kit/JobExecutor.h"
#include "gui/packet/PacketFindOptions.h"

class IDissectEngine;

class PacketFindJob : public Runable {
public:
    // engine and options: not owned; start: the selected row, -1 for none.
    PacketFindJob(IDissectEngine* engine, const std::string& bytes, const PacketFindOptions* options,
                  int32_t start);

    void RunWithProgress(ProgressCallback callback, void* context) override;
    // The shown row found; -1 when none (or cancelled).
    int32_t GetResult() const { return m_result; }

private:
    IDissectEngine* m_engine;
    std::string m_bytes;
    const PacketFindOptions* m_options;
    int32_t m_start;
    int32_t m_result = -1;
};
