#pragma once

// A processor that writes each call it receives into a shared journal, standing in
// for the physical statistics, ARP and tables while those are not built: it shows
// which processors a frame, a tick or a reset reaches, and in which order.

#include <cstdint>
#include <memory>
#include <string>

#include "probecore/engine/ConstructFrame.h"
#include "probecore/include/StatisticId.h"
#include "probecore/stats/PacketProcessor.h"

class RecordingProcessor : public PacketProcessor {
public:
    RecordingProcessor(std::string name, std::string& journal) : m_name(std::move(name)), m_journal(journal) {}

    bool Process(ConstructFrame& /*frame*/) override {
        Note("");
        return false;
    }
    void OnTimer(uint64_t now, uint64_t elapsed) override {
        Note(".tick(" + std::to_string(now) + "," + std::to_string(elapsed) + ")");
    }
    void Finish() override { Note(".finish"); }
    void Clear() override { Note(".clear"); }
    // module + counter / 1000, so the answer shows who was asked and with what.
    double GetStatistic(uint32_t id) const override { return ModuleOf(id) + CounterOf(id) / 1000.0; }

private:
    void Note(const std::string& what) { m_journal += (m_journal.empty() ? "" : " ") + m_name + what; }

    std::string m_name;
    std::string& m_journal;
};

inline std::unique_ptr<PacketProcessor> Recording(const char* name, std::string& journal) {
    return std::make_unique<RecordingProcessor>(name, journal);
}
