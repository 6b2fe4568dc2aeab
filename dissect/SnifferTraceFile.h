#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dissect/DiskTraceFile.h"

// Whether file starts with the Sniffer DOS signature.
// (path and why are not used: a file that starts with the signature is always taken.)
DISSECT_API bool ProbeSniffer(FILE* file, const char* path, TraceFileRefusal& why);
// Frame status byte of a Sniffer record -> PhysicalErrorFlags, and back.
DISSECT_API uint32_t SnifferFlagsToStatus(uint8_t frameStatus);
DISSECT_API uint8_t StatusToSnifferFlags(uint32_t phyErrors);

// An uncompressed Sniffer DOS file: typed records, times counted in ticks since
// local midnight of the version record's date.
class DISSECT_API SnifferTraceFile : public DiskTraceFile {
public:
    SnifferTraceFile(FILE* file, const char* path);

    // Writes version 4.0 with 0.838096 us ticks from local midnight of the earliest
    // packet's date. False (and no file) when nothing can be read or the packets
    // span more than the 40-bit tick count holds (about ten days).
    static bool SaveAs(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                       SaveReport* report = nullptr);

protected:
    ResultCode WalkIndex(ProgressCallback callback, void* context) override;
    ResultCode ReadPacket(DataBuffer* buffer, FrameData& out) override;

private:
    // Both guarded by m_lock.
    uint64_t m_baseTime = 0;   // ns: local midnight of the version record's date
    uint64_t m_psPerTick = 0;  // tick length in picoseconds
};
