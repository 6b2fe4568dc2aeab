#pragma once

#include <cstdint>
#include <vector>

#include "basekit/DataBuffer.h"
#include "basekit/FrameData.h"
#include "basekit/VaeUtil.h"
#include "dissect/DissectExport.h"
#include "dissect/ResultCode.h"

// Formats a trace file can be written in.
enum TraceFileType : uint32_t {
    TRACE_FILE_LIBPCAP = 0,
    TRACE_FILE_SNIFFER = 1,
    TRACE_FILE_CLEARSIGHT = 2,
};

// Reports progress in percent; returning false asks the caller to stop.
using ProgressCallback = bool (*)(void* context, unsigned percent);

// An indexed, random-access store of captured frames: a disk trace file or the
// live capture buffer. Packet i is entry i of the index.
class DISSECT_API TraceFile {
public:
    virtual ~TraceFile();

    virtual MediumType GetMediumType() = 0;
    // Link speed in units of 100 bit/s (1000000 = 100 Mbit/s).
    virtual uint32_t GetLinkSpeed() { return 1000000; }
    // Bytes of frame check sequence missing from each stored frame.
    virtual uint32_t GetCrcLength() { return 4; }
    virtual TimeResolution GetTimeResolution() { return TIME_RES_NANOSECOND; }
    // Fills out for packet index. With a null buffer only the record header is
    // read (timestamp, lengths, flags; out->data untouched); with a buffer the
    // bytes are read into it and out->data points at them until the next read
    // into the same buffer.
    virtual ResultCode GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) = 0;

    uint32_t GetPacketCount() const { return static_cast<uint32_t>(m_index.size()); }

    // Record offsets, one per packet (file offsets for disk files: 64-bit so files
    // of 4 GiB and more index correctly).
    std::vector<uint64_t> m_index;
};
