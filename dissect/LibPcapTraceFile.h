#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dissect/DiskTraceFile.h"

// The 24-byte libpcap file header, in host byte order.
struct LibPcapFileHeader {
    uint32_t magic = 0;
    uint16_t versionMajor = 0;
    uint16_t versionMinor = 0;
    int32_t thisZone = 0;
    uint32_t sigFigs = 0;
    uint32_t snapLength = 0;
    uint32_t linkType = 0;
};

// The 16-byte record header, in host byte order, lengths in reading order.
struct LibPcapRecordHeader {
    uint32_t seconds = 0;
    uint32_t fraction = 0;  // microseconds, or nanoseconds in a nanosecond file
    uint32_t capturedLength = 0;
    uint32_t wireLength = 0;
};

// Whether file is a libpcap file this reader accepts (version 2.3 and later).
DISSECT_API bool ProbeLibPcap(FILE* file);

// A libpcap file: both byte orders, micro- and nanosecond timestamps, the length
// order of old writers repaired.
class DISSECT_API LibPcapTraceFile : public DiskTraceFile {
public:
    LibPcapTraceFile(FILE* file, const char* path) : DiskTraceFile(file, path) {}

    MediumType GetMediumType() override { return m_mediumType; }
    TimeResolution GetTimeResolution() override { return m_timeResolution; }
    ResultCode BuildIndex(ProgressCallback callback, void* context) override;

    // Writes microsecond libpcap 2.4, little-endian, whatever the source.
    static bool SaveAs(const char* path, TraceFile* source, const std::vector<unsigned>* indices);

protected:
    ResultCode ReadPacket(DataBuffer* buffer, FrameData& out) override;

private:
    enum class RecordRead { Ok, Short, TooLong };

    void ApplyHeader(const LibPcapFileHeader& header, bool byteSwapped, TimeResolution resolution);
    // Decodes the 16 bytes of a record header: byte order, length order, limit.
    RecordRead ReadRecordHeader(const uint8_t* raw, LibPcapRecordHeader& record) const;

    LibPcapFileHeader m_header;
    uint32_t m_lengthSwapMode = 0;  // 0 as stored, 1 always exchanged, 2 exchanged when wire < captured
    bool m_byteSwapped = false;
    TimeResolution m_timeResolution = TIME_RES_MICROSECOND;
    MediumType m_mediumType = MEDIUM_UNKNOWN;
};
