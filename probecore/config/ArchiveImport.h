#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "probecore/config/ConfigArchive.h"
#include "probecore/include/ExchangeConfig.h"

// The one ExchangeConfig::FileImport: Read parses the exchange file into a new T of
// its own (ConfigArchive::Parse, never kept from being replaced); Apply hands it to
// the component, target.MergeImport(path, read, counts), which takes what it merges
// out of read and counts it, and marks the component changed. T is the component's
// Local class; target must outlive the import.
template <class T>
class ArchiveImport final : public ExchangeConfig::FileImport {
public:
    ArchiveImport(T& target, const std::string& path, uint64_t maxBytes)
        : m_target(target), m_path(path), m_maxBytes(maxBytes) {}

    void Read(ProgressCallback progress, void* context) override {
        m_read = ConfigArchive::Parse(m_path, m_file, m_maxBytes, m_report, progress, context);
    }

    bool IsCancelled() const override { return m_report.failure == ConfigReadFailure::cancelled; }

    bool Apply(ImportCounts& counts) override {
        counts = ImportCounts();
        if (!m_read) {
            return m_target.Refuse(m_report.reason);
        }
        try {
            m_target.MergeImport(m_path, m_file, counts);
        } catch (const std::bad_alloc&) {
            counts = ImportCounts();
            m_target.SetNeedSave(true);  // what was merged before the failure stays
            return ExchangeConfig::RefuseForMemory(m_target, m_path);
        }
        m_target.SetNeedSave(true);
        return true;
    }

private:
    T& m_target;
    const std::string m_path;
    const uint64_t m_maxBytes;
    T m_file;  // written by Read, then taken from by Apply
    ConfigArchive::ReadReport m_report;
    bool m_read = false;
};
