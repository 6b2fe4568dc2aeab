#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dissect/DiskTraceFile.h"

// The header block fields read, whatever the version's layout (absent ones 0).
struct ClearSightHeader {
    uint32_t recordAreaEnd = 0;    // just past the last record of an unwrapped file
    uint32_t recordAreaStart = 0;  // where the record area begins (versions 1-4: the header's end)
    uint32_t recordCount = 0;
    uint64_t baseSeconds = 0;
    uint32_t crcLength = 0;
    uint32_t firstRecord = 0;  // the oldest record
    uint32_t wrapEnd = 0;      // just past the newest record of a wrapped file; 0 = not wrapped
    uint32_t areaLast = 0;     // last byte of the record area of a wrapped file
    uint64_t baseNanoseconds = 0;
    uint32_t medium = 0;
    uint32_t linkSpeed = 0;
};

// Whether file is a ClearSight file of a version this reader knows (1 to 7); a
// file with the magic and another version is refused with a log line naming path,
// and why says so.
DISSECT_API bool ProbeClearSight(FILE* file, const char* path, TraceFileRefusal& why);

// A ClearSight file, versions 1 to 7. A circular capture is read oldest first:
// from the oldest record to the end of the record area, then from its start to
// the newest record.
class DISSECT_API ClearSightTraceFile : public DiskTraceFile {
public:
    ClearSightTraceFile(FILE* file, const char* path);

    // Writes version 6, unwrapped.
    static bool SaveAs(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                       SaveReport* report = nullptr);

protected:
    ResultCode WalkIndex(ProgressCallback callback, void* context) override;
    ResultCode ReadPacket(DataBuffer* buffer, FrameData& out) override;

private:
    // Reads the version's header block (after the version word) of a file of
    // fileSize bytes into header; false, with why, when it is short or inconsistent.
    bool ReadHeader(uint32_t version, uint64_t fileSize, ClearSightHeader& header, TraceFileRefusal& why) const;

    // Both guarded by m_lock.
    uint32_t m_version = 0;
    uint64_t m_baseTime = 0;  // ns; UINT64_MAX when the header's base time is beyond any
};
