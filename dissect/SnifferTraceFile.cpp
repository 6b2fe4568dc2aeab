#include "dissect/SnifferTraceFile.h"

#include <cstring>
#include <ctime>
#include <string>

#include "basekit/VaeLogger.h"
#include "dissect/TraceFileBytes.h"
#include "dissect/TraceFileWriter.h"

namespace {

constexpr char kSignature[] = "TRSNIFF data    \x1a";
constexpr size_t kSignatureSize = sizeof(kSignature) - 1;
constexpr size_t kSnifferRecordHeaderSize = 6;
constexpr size_t kVersionRecordSize = 18;
constexpr uint64_t kFirstRecord = kSignatureSize + kSnifferRecordHeaderSize + kVersionRecordSize;

// Record types.
constexpr uint16_t kTypeVersion = 1;
constexpr uint16_t kTypeEnd = 3;
constexpr uint16_t kTypeFrame2 = 4;

// Frame records and the size of their frame header; the first 12 header bytes
// are laid out alike in all three.
struct FrameRecordRow {
    uint16_t type;
    uint32_t headerSize;
};
constexpr FrameRecordRow kFrameRecords[] = {{4, 14}, {8, 48}, {12, 34}};
constexpr size_t kCommonFrameHeader = 12;
constexpr size_t kFrameTimeBytes = 5;  // time low, middle and high byte

// Tick length by the version record's time unit, in picoseconds (15, 0.838096,
// 15, 0.5, 2, 1 and 0.1 us): integers, so times convert exactly both ways.
constexpr uint64_t kPsPerTick[] = {15000000, 838096, 15000000, 500000, 2000000, 1000000, 100000};
constexpr uint8_t kWriteTimeUnit = 1;
constexpr uint64_t kTickLimit = uint64_t(1) << 40;  // time low, middle and high byte

// Network number -> medium; the writer takes the first network of the source's medium.
constexpr MediumType kNoDissector = static_cast<MediumType>(0xFFFFFFFF);
constexpr MediumType kNetworks[] = {
    MEDIUM_TOKEN_RING, MEDIUM_ETHERNET, kNoDissector, kNoDissector, kNoDissector, kNoDissector,
    kNoDissector,      MEDIUM_PPP,      kNoDissector, MEDIUM_FDDI,  kNoDissector,
};
constexpr uint8_t kDefaultNetwork = 1;

// Frame status bits <-> PhysicalErrorFlags, one rule a row, the first that applies
// wins both ways: reading, the first row whose bits are all set; writing, the
// first row whose flag is present (symbol errors are not written).
struct StatusRow {
    uint8_t bits;
    uint32_t flag;
};
constexpr StatusRow kStatusRows[] = {
    {0x02, PHY_ERR_CODE_VIOLATION}, {0x90, PHY_ERR_JABBER}, {0x10, PHY_ERR_OVERSIZE},
    {0x88, PHY_ERR_FRAGMENT},       {0x08, PHY_ERR_RUNT},   {0x80, PHY_ERR_CRC},
    {0x40, PHY_ERR_ALIGNMENT},
};

const FrameRecordRow* FindFrameRecord(uint16_t type) {
    for (const FrameRecordRow& row : kFrameRecords) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

// A frame's time from the first bytes of its frame header: baseTime plus the ticks
// (psPerTick each) in whole ns, the fraction dropped (the writer takes the last tick
// that reads at or before a time, so a file saved again keeps its ticks and no
// frame reads later than its source); false when it lies beyond MAX_PACKET_TIME (a date
// from 2106 on). The index walk and the packet reads both judge it here. Time high
// is one unsigned byte in every record type: a signed read would move frames after
// about 2.7 days by 2^40 ticks.
bool FrameTime(uint64_t baseTime, uint64_t psPerTick, const uint8_t* header, uint64_t& time) {
    const uint64_t ticks = uint64_t(header[4]) << 32 | uint64_t(GetLE16(header + 2)) << 16 | GetLE16(header);
    // Below 2^40 ticks of at most 15e6 ps: the product stays below 2^64.
    return !__builtin_add_overflow(baseTime, ticks * psPerTick / 1000, &time) && time <= MAX_PACKET_TIME;
}

// Whether a DOS date's month and day name a day of its year (mktime would carry
// month 0 or day 0 into the month or year before).
bool IsCalendarDate(int year, int month, int day) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Local midnight of a calendar date, in seconds since 1970.
time_t LocalMidnight(int year, int month, int day) {
    std::tm midnight{};
    midnight.tm_year = year - 1900;
    midnight.tm_mon = month - 1;
    midnight.tm_mday = day;
    midnight.tm_isdst = -1;
    return mktime(&midnight);
}

}  // namespace

bool ProbeSniffer(FILE* file, const char* /*path*/, TraceFileRefusal& /*why*/) {
    char signature[kSignatureSize];
    return fseeko(file, 0, SEEK_SET) == 0 &&
           fread(signature, 1, sizeof(signature), file) == sizeof(signature) &&
           memcmp(signature, kSignature, sizeof(signature)) == 0;
}

uint32_t SnifferFlagsToStatus(uint8_t frameStatus) {
    for (const StatusRow& row : kStatusRows) {
        if ((frameStatus & row.bits) == row.bits) {
            return row.flag;
        }
    }
    return 0;
}

uint8_t StatusToSnifferFlags(uint32_t phyErrors) {
    for (const StatusRow& row : kStatusRows) {
        if ((phyErrors & row.flag) != 0) {
            return row.bits;
        }
    }
    return 0;
}

SnifferTraceFile::SnifferTraceFile(FILE* file, const char* path) : DiskTraceFile(file, path) {
    m_format.medium = MEDIUM_ETHERNET;
    m_format.resolution = TIME_RES_NANOSECOND;
}

ResultCode SnifferTraceFile::WalkIndex(ProgressCallback callback, void* context) {
    uint64_t fileSize = 0;
    if (!StartIndex(fileSize)) {
        return Refuse(RESULT_FAILED, TraceFileRefusalKind::None);
    }
    Reader walk = WalkReader(kSignatureSize);
    uint8_t record[kSnifferRecordHeaderSize];
    uint8_t version[kVersionRecordSize];
    if (!walk.Read(record, sizeof(record))) {
        return Refuse(RESULT_FILE_CORRUPT, TraceFileRefusalKind::HeaderCutShort, fileSize, kFirstRecord);
    }
    if (GetLE16(record) != kTypeVersion) {
        return Refuse(RESULT_FILE_CORRUPT, TraceFileRefusalKind::NoVersionRecord, GetLE16(record));
    }
    if (!walk.Read(version, sizeof(version))) {
        return Refuse(RESULT_FILE_CORRUPT, TraceFileRefusalKind::HeaderCutShort, fileSize, kFirstRecord);
    }
    const uint16_t date = GetLE16(version + 6);
    const uint8_t network = version[9];
    const uint8_t format = version[10];
    const uint8_t timeUnit = version[11];
    if (format == 2) {
        VaeLogger::AddLineV("%s: compressed Sniffer files are not read", m_path.c_str());
        return Refuse(RESULT_UNKNOWN_FORMAT, TraceFileRefusalKind::SnifferCompressed);
    }
    if (network >= std::size(kNetworks) || timeUnit >= std::size(kPsPerTick)) {
        VaeLogger::AddLineV("%s: version record: network %u, time unit %u out of range", m_path.c_str(),
                            network, timeUnit);
        return network >= std::size(kNetworks)
                   ? Refuse(RESULT_FILE_CORRUPT, TraceFileRefusalKind::BadNetwork, network)
                   : Refuse(RESULT_FILE_CORRUPT, TraceFileRefusalKind::BadTimeUnit, timeUnit);
    }
    // A DOS date: bits 9-15 years since 1980, 5-8 month, 0-4 day.
    const int year = 1980 + (date >> 9);
    const int month = (date >> 5) & 0xF;
    const int day = date & 0x1F;
    if (!IsCalendarDate(year, month, day)) {
        VaeLogger::AddLineV("%s: version record: date %04d-%02d-%02d does not exist", m_path.c_str(), year, month,
                            day);
        return Refuse(RESULT_FILE_CORRUPT, TraceFileRefusalKind::BadDate, month, day);
    }
    const time_t midnight = LocalMidnight(year, month, day);
    const uint64_t baseTime = midnight > 0 ? static_cast<uint64_t>(midnight) * 1000000000 : 0;

    std::vector<uint64_t> index;
    GrowIndex(index, 512);
    IndexProgress progress(callback, context);
    TraceFileDamage damage;
    uint64_t offset = kFirstRecord;
    for (;;) {
        if (!walk.Read(record, sizeof(record))) {
            // Files end with their end record; one cut inside a record header lost it.
            if (offset < fileSize) {
                damage = Damaged(TraceFileDamageKind::CutShort, index.size() + 1, offset,
                                 "header cut short by the end of the file");
            }
            break;
        }
        const uint16_t type = GetLE16(record);
        const uint16_t length = GetLE16(record + 2);
        if (type == kTypeEnd) {
            break;
        }
        const bool frame = FindFrameRecord(type) != nullptr;
        // Other records are passed over before the first frame; after it they end the walk.
        if (!frame && !index.empty()) {
            break;
        }
        const uint64_t next = offset + kSnifferRecordHeaderSize + length;
        if (next > fileSize) {
            const std::string text = std::to_string(length) + " bytes cut short by the end of the file";
            damage = Damaged(TraceFileDamageKind::CutShort, index.size() + 1, offset, text.c_str());
            break;
        }
        uint64_t skip = length;
        // A frame's time is judged as its read will judge it (a record too short
        // for it is refused by the read).
        uint8_t time[kFrameTimeBytes];
        uint64_t at = 0;
        if (frame && length >= kFrameTimeBytes && walk.Read(time, sizeof(time))) {
            skip -= sizeof(time);
            if (!FrameTime(baseTime, kPsPerTick[timeUnit], time, at)) {
                damage = Damaged(TraceFileDamageKind::BadTime, index.size() + 1, offset,
                                 "time lies beyond 2106-02-07 06:28:15 UTC");
                break;
            }
        }
        walk.Skip(skip);
        if (frame) {
            AddRecord(index, offset);
        }
        offset = next;
        if (!progress.Step(next, fileSize)) {
            break;
        }
    }
    CommitIndex(index, damage, [&] {
        m_baseTime = baseTime;
        m_psPerTick = kPsPerTick[timeUnit];
        m_format.medium = kNetworks[network];
    });
    return RESULT_OK;
}

ResultCode SnifferTraceFile::ReadPacket(DataBuffer* buffer, FrameData& out) {
    uint8_t record[kSnifferRecordHeaderSize];
    if (!ReadNext(record, sizeof(record))) {
        return RESULT_FILE_CORRUPT;
    }
    const FrameRecordRow* row = FindFrameRecord(GetLE16(record));
    if (row == nullptr) {
        return RESULT_UNKNOWN_FORMAT;
    }
    const uint16_t length = GetLE16(record + 2);
    uint8_t header[kCommonFrameHeader];
    // The rest of a longer frame header is not used; it is skipped below.
    if (!ReadNext(header, sizeof(header))) {
        return RESULT_FILE_CORRUPT;
    }
    // A record too short for its own frame header would make the data length wrap.
    if (length < row->headerSize) {
        return RESULT_FILE_CORRUPT;
    }
    const uint32_t dataLength = length - row->headerSize;
    const uint16_t storedSize = GetLE16(header + 6);
    if (storedSize > dataLength) {
        return RESULT_FILE_CORRUPT;
    }
    if (buffer != nullptr) {
        SkipNext(row->headerSize - kCommonFrameHeader);
        const ResultCode result = ReadFrameBytes(buffer, dataLength, out);
        if (result != RESULT_OK) {
            return result;
        }
    }
    if (!FrameTime(m_baseTime, m_psPerTick, header, out.timestamp)) {
        return RESULT_FILE_CORRUPT;
    }
    out.capturedLength = storedSize;
    const uint16_t trueSize = GetLE16(header + 10);
    out.wireLength = trueSize != 0 ? trueSize : storedSize;
    out.phyErrors = SnifferFlagsToStatus(header[8]);
    out.status = 0;
    return RESULT_OK;
}

bool SnifferTraceFile::SaveAs(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                          SaveReport* report) {
    TraceFileWriter writer("SnifferTraceFile::SaveAs", report);
    if (!writer.Open(path, source)) {
        return false;
    }
    // Ticks count from the earliest packet's local midnight, so no packet lies before it.
    uint64_t earliest = 0;
    if (!TraceFileWriter::EarliestTimestamp(source, indices, earliest)) {
        VaeLogger::AddLine("Get the first packet timestamp failed during SnifferTraceFile::SaveAs().");
        return writer.Refuse(SaveRefusal::NothingReadable, "no packet can be read");
    }
    const time_t seconds = static_cast<time_t>(earliest / 1000000000);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80 || local.tm_year > 80 + 127) {
        return writer.Refuse(SaveRefusal::TimeOutOfRange, "the first packet's date cannot be written (1980 to 2107)");
    }
    const time_t midnight = LocalMidnight(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    if (midnight < 0 || static_cast<uint64_t>(midnight) * 1000000000 > earliest) {
        return writer.Refuse(SaveRefusal::TimeOutOfRange, "no local midnight before the first packet");
    }
    const uint64_t base = static_cast<uint64_t>(midnight) * 1000000000;

    uint8_t network = kDefaultNetwork;
    for (uint8_t i = 0; i < std::size(kNetworks); ++i) {
        if (kNetworks[i] == source->GetMediumType()) {
            network = i;
            break;
        }
    }
    uint8_t head[kSignatureSize + kSnifferRecordHeaderSize + kVersionRecordSize] = {};
    memcpy(head, kSignature, kSignatureSize);
    uint8_t* record = head + kSignatureSize;
    PutLE16(record, kTypeVersion);
    PutLE16(record + 2, kVersionRecordSize);
    uint8_t* version = record + kSnifferRecordHeaderSize;
    PutLE16(version, 4);
    PutLE16(version + 6,
            static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday));
    version[8] = kTypeFrame2;
    version[9] = network;
    version[10] = 1;
    version[11] = kWriteTimeUnit;
    writer.Write(head, sizeof(head));

    constexpr uint32_t kFrameHeader = 14;
    constexpr uint32_t kMaxCaptured = UINT16_MAX - kFrameHeader;
    const bool written = writer.WritePackets(source, indices, [&](const FrameData& frame) {
        // Record length and true size are 16-bit fields: such a frame is left out
        // and counted in the report.
        if (frame.capturedLength > kMaxCaptured || frame.wireLength > UINT16_MAX) {
            return TraceFileWriter::Record::LeftOut;
        }
        // The last tick whose time, read back, is at or before the frame's.
        const unsigned __int128 ticks =
            ((static_cast<unsigned __int128>(frame.timestamp - base) + 1) * 1000 - 1) / kPsPerTick[kWriteTimeUnit];
        if (frame.timestamp < base || ticks >= kTickLimit) {
            writer.Refuse(SaveRefusal::TimeOutOfRange,
                          "the packets span more time than Sniffer ticks can count from the first packet's "
                          "midnight");
            return TraceFileWriter::Record::Stop;
        }
        uint8_t out[kSnifferRecordHeaderSize + kFrameHeader] = {};
        PutLE16(out, kTypeFrame2);
        PutLE16(out + 2, static_cast<uint16_t>(frame.capturedLength + kFrameHeader));
        uint8_t* header = out + kSnifferRecordHeaderSize;
        PutLE16(header, static_cast<uint16_t>(ticks));
        PutLE16(header + 2, static_cast<uint16_t>(ticks >> 16));
        header[4] = static_cast<uint8_t>(ticks >> 32);
        PutLE16(header + 6, static_cast<uint16_t>(frame.capturedLength));
        header[8] = StatusToSnifferFlags(frame.phyErrors);
        PutLE16(header + 10, static_cast<uint16_t>(frame.wireLength));
        return writer.Write(out, sizeof(out)) && writer.Write(frame.data, frame.capturedLength)
                   ? TraceFileWriter::Record::Written
                   : TraceFileWriter::Record::Stop;
    });
    uint8_t end[kSnifferRecordHeaderSize] = {};
    PutLE16(end, kTypeEnd);
    return written && writer.Write(end, sizeof(end)) && writer.Commit();
}
