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

// Whether file is a libpcap file this reader accepts (version 2.3 and later). A
// file it recognises but does not read (pcapng, the modified-libpcap magics, an
// older version) is refused with a log line naming path and the reason, which why
// also holds.
DISSECT_API bool ProbeLibPcap(FILE* file, const char* path, TraceFileRefusal& why);

// A libpcap file: both byte orders, micro- and nanosecond timestamps, the length
// order of old writers repaired.
class DISSECT_API LibPcapTraceFile : public DiskTraceFile {
public:
    LibPcapTraceFile(FILE* file, const char* path) : DiskTraceFile(file, path) {}

    // Writes microsecond libpcap 2.4, little-endian, whatever the source.
    static bool SaveAs(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                       SaveReport* report = nullptr);
    // As SaveAs, but never replaces a file: one at path fails the save (WriteFailed,
    // EEXIST), also when it appears while the save runs.
    static bool SaveAsNew(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                          SaveReport* report = nullptr);

protected:
    ResultCode WalkIndex(ProgressCallback callback, void* context) override;
    ResultCode ReadPacket(DataBuffer* buffer, FrameData& out) override;
    // One loop over the run, no call a record.
    uint32_t ReadLentRecords(uint32_t first, uint32_t count, FrameData* out, ResultCode* results) override;

private:
    static bool Save(const char* path, TraceFile* source, const std::vector<unsigned>* indices, SaveReport* report,
                     bool replace);
    enum class RecordRead { Ok, Short, TooLong, BadTime };

    // How the records of one file are read, from its header.
    struct RecordLayout {
        uint32_t lengthSwapMode = 0;  // 0 as stored, 1 always exchanged, 2 exchanged when wire < captured
        bool byteSwapped = false;
        bool nanoseconds = false;
    };

    static RecordLayout LayoutOf(const LibPcapFileHeader& header, bool byteSwapped, TimeResolution resolution);
    // Decodes the 16 bytes of a record header: byte order, length order, the length
    // limit and the fraction's range. Inline (defined in the one file that calls it):
    // an exported member is called through the PLT, once per record.
    static inline RecordRead ReadRecordHeader(const RecordLayout& layout, const uint8_t* raw,
                                       LibPcapRecordHeader& record);
    // What a read record tells of its packet, beside its bytes.
    inline void FillRecord(const LibPcapRecordHeader& record, FrameData& out) const;

    RecordLayout m_layout;  // guarded by m_lock
};
