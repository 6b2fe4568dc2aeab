/*
 * Reads and writes ClearSight trace files through tables that say, for each version, how long the
 * headers are and where each field lies. ProbeClearSight recognises a file. WalkIndex then loads
 * the header block with ReadHeader, steps from record to record and commits the offsets found,
 * together with the version and base time. ReadPacket needs both of these to decode a record, so
 * it fails until a walk has committed them. SaveAs goes the other way: it writes a blank header,
 * then the records, and fills in the header last.
 */
#include "dissect/ClearSightTraceFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "basekit/VaeLogger.h"
#include "dissect/TraceFileBytes.h"
#include "dissect/TraceFileWriter.h"

namespace {

// All eight bytes are compared, the three zeros included.
constexpr uint8_t kMagic[8] = {'C', 'o', 'd', 'a', 'i', 0, 0, 0};
// Block offsets in the field tables count from the end of these 12 bytes, not from the start of
// the file.
constexpr size_t kPreambleSize = 12;  // magic and version word
// The largest blockSize in kVersions. It sizes the stack buffers for the block, so a version with
// a longer block must raise it.
constexpr size_t kMaxBlockSize = 732;
// Checked for versions 5 to 7 only. With their header ending at 12 + 732 = 744, an area start from
// 744 to 10240 is accepted.
constexpr uint32_t kMaxAreaStart = 10240;
// Link speeds from 1 Gbit/s (in 100 bit/s) on carry nanosecond timestamps.
constexpr uint32_t kNanosecondLinkSpeed = 10000000;

// Header block layouts: versions 5-7, version 4, versions 1-3.
enum Layout { kLayout5, kLayout4, kLayout1 };

// What differs between versions. Reading looks the row up by the file's version, writing takes the
// row of kWriteVersion.
struct VersionRow {
    Layout layout;
    // Without the preamble, so a version 4 header ends at 12 + 724 = 736.
    uint32_t blockSize;
    uint32_t recordHeaderSize;
    // Version 7 has the wire length four bytes further on, while the captured length stays at 0x10
    // in every version.
    uint32_t wireLengthOffset;
};
// Indexed by version - 1.
constexpr VersionRow kVersions[] = {
    {kLayout1, 96, 32, 0x14},  {kLayout1, 96, 32, 0x14},  {kLayout1, 96, 32, 0x14},
    {kLayout4, 724, 32, 0x14}, {kLayout5, 732, 32, 0x14}, {kLayout5, 732, 35, 0x14},
    {kLayout5, 732, 40, 0x18},
};
constexpr uint32_t kWriteVersion = 6;

// Block offset of each field by layout; -1 = absent (read as 0).
struct FieldRow {
    // A pointer to member lets one table drive both the reading in ReadHeader and the writing in
    // SaveAs.
    uint32_t ClearSightHeader::*field;
    // Indexed by Layout, so the three entries must keep the order of the enum.
    int offset[3];
};
// The same offset can mean different fields: 0x2C is wrapEnd in versions 4 to 7 but recordAreaEnd
// in versions 1 to 3.
constexpr FieldRow kClearSightFields[] = {
    {&ClearSightHeader::recordAreaEnd, {0x00, 0x00, 0x2C}},
    {&ClearSightHeader::recordAreaStart, {0x04, -1, -1}},
    {&ClearSightHeader::recordCount, {0x0C, 0x0C, 0x04}},
    {&ClearSightHeader::crcLength, {0x24, 0x24, 0x24}},
    {&ClearSightHeader::firstRecord, {0x28, 0x28, 0x28}},
    {&ClearSightHeader::wrapEnd, {0x2C, 0x2C, 0x30}},
    {&ClearSightHeader::areaLast, {0x40, -1, -1}},
    {&ClearSightHeader::medium, {0x58, 0x50, 0x1C}},
    {&ClearSightHeader::linkSpeed, {0x5C, 0x54, 0x20}},
};
struct WideFieldRow {
    uint64_t ClearSightHeader::*field;
    int offset[3];
};
// The 64-bit fields. Only versions 5 to 7 carry the nanosecond part, so older files have a base
// time in whole seconds.
constexpr WideFieldRow kWideFields[] = {
    {&ClearSightHeader::baseSeconds, {0x14, 0x14, 0x0C}},
    {&ClearSightHeader::baseNanoseconds, {0x50, -1, -1}},
};
// Written as recordAreaEnd too (version 5-7 layout).
constexpr size_t kWriteAreaEndCopy = 0x08;

// Record header fields.
constexpr size_t kRecTimeOffset = 0x00;
constexpr size_t kRecPhyErrors = 0x08;
constexpr size_t kRecAutoNeg = 0x0C;
constexpr size_t kRecCaptured = 0x10;
// The largest recordHeaderSize, that of version 7. Record buffers have this size whatever the
// version, so a longer header must raise it.
constexpr size_t kMaxRecordHeader = 40;

// Null for version 0 and for versions past the table. The range test comes first, so version - 1
// cannot wrap around.
const VersionRow* FindVersion(uint32_t version) {
    return version >= 1 && version <= std::size(kVersions) ? &kVersions[version - 1] : nullptr;
}

// The header's base time in ns, UINT64_MAX when it lies beyond any packet time.
uint64_t BaseTimeOf(const ClearSightHeader& header) {
    uint64_t base = 0;
    // Each step is checked for overflow, since the seconds are a full 64-bit value from the file.
    // The UINT64_MAX result does not refuse the file by itself: RecordTime then fails for the
    // first record with bytes, and the index ends there.
    if (__builtin_mul_overflow(header.baseSeconds, uint64_t(1000000000), &base) ||
        __builtin_add_overflow(base, header.baseNanoseconds, &base) || base > MAX_PACKET_TIME) {
        return UINT64_MAX;
    }
    return base;
}

// A record's time: the base plus the record's offset; false when it lies beyond
// MAX_PACKET_TIME. The index walk and the packet reads both judge it here.
bool RecordTime(uint64_t baseTime, const uint8_t* record, uint64_t& time) {
    // The overflow test must come before the comparison: a sum that wrapped around would be small
    // and pass as a valid time.
    return !__builtin_add_overflow(baseTime, GetLE64(record + kRecTimeOffset), &time) && time <= MAX_PACKET_TIME;
}

}  // namespace

// When the magic does not match, why is left untouched, so a file of another format can be told
// from a ClearSight file that is refused.
bool ProbeClearSight(FILE* file, const char* path, TraceFileRefusal& why) {
    uint8_t preamble[kPreambleSize];
    // A failed seek counts as nothing read and ends as a file without the magic.
    const size_t got = fseeko(file, 0, SEEK_SET) == 0 ? fread(preamble, 1, sizeof(preamble), file) : 0;
    if (got < sizeof(kMagic) || memcmp(preamble, kMagic, sizeof(kMagic)) != 0) {
        return false;
    }
    // Between 8 and 11 bytes were read: the magic is there but the version word is cut off.
    if (got < sizeof(preamble)) {
        why = TraceFileRefusal{TraceFileRefusalKind::HeaderCutShort, got, sizeof(preamble)};
        return false;
    }
    const uint32_t version = GetLE32(preamble + 8);
    if (FindVersion(version) == nullptr) {
        VaeLogger::AddLineV("%s: ClearSight version %u files are not read (1 to 7 are)", path, version);
        why = TraceFileRefusal{TraceFileRefusalKind::ClearSightVersion, version, 0};
        return false;
    }
    return true;
}

// Placeholder format values, which hold until WalkIndex commits those of the header.
ClearSightTraceFile::ClearSightTraceFile(FILE* file, const char* path) : DiskTraceFile(file, path) {
    m_format.medium = MEDIUM_ETHERNET;
    m_format.linkSpeed = 0;
    m_format.crcLength = 0;
}

// Works on its arguments and the file alone and changes no member, so WalkIndex can call it
// without holding m_lock.
bool ClearSightTraceFile::ReadHeader(uint32_t version, uint64_t fileSize, ClearSightHeader& header,
                                     TraceFileRefusal& why) const {
    const VersionRow* row = FindVersion(version);
    if (row == nullptr) {
        why = TraceFileRefusal{TraceFileRefusalKind::ClearSightVersion, version, 0};
        return false;
    }
    const uint32_t headerEnd = kPreambleSize + row->blockSize;
    uint8_t block[kMaxBlockSize];
    if (!ReadAt(kPreambleSize, block, row->blockSize)) {
        // Reports how many bytes there are and how many are needed: a version 6 file of 500 bytes
        // gives 500 and 744.
        why = TraceFileRefusal{TraceFileRefusalKind::HeaderCutShort, std::min<uint64_t>(fileSize, headerEnd), headerEnd};
        return false;
    }
    header = ClearSightHeader();
    for (const FieldRow& field : kClearSightFields) {
        const int offset = field.offset[row->layout];
        header.*field.field = offset >= 0 ? GetLE32(block + offset) : 0;
    }
    for (const WideFieldRow& field : kWideFields) {
        const int offset = field.offset[row->layout];
        header.*field.field = offset >= 0 ? GetLE64(block + offset) : 0;
    }
    if (row->layout == kLayout5) {
        // A record area starting inside the header would read the header as records.
        if (header.recordAreaStart < headerEnd) {
            why = TraceFileRefusal{TraceFileRefusalKind::AreaStartInHeader, header.recordAreaStart, headerEnd};
            return false;
        }
        if (header.recordAreaStart > kMaxAreaStart) {
            why = TraceFileRefusal{TraceFileRefusalKind::AreaStartTooFar, header.recordAreaStart, kMaxAreaStart};
            return false;
        }
    } else {
        // Older versions do not say where the area starts: it follows the header.
        header.recordAreaStart = headerEnd;
    }
    return true;
}

// Collects everything in locals and touches the members only in CommitIndex, so a refused file
// leaves the earlier index as it was. Damage inside the record area is no refusal: the records
// before it are kept and the result is still RESULT_OK.
ResultCode ClearSightTraceFile::WalkIndex(ProgressCallback callback, void* context) {
    uint64_t fileSize = 0;
    uint8_t preamble[kPreambleSize];
    if (!StartIndex(fileSize)) {
        return Refuse(RESULT_FAILED, TraceFileRefusalKind::None);
    }
    if (!ReadAt(0, preamble, sizeof(preamble))) {
        return Refuse(RESULT_FAILED, TraceFileRefusalKind::HeaderCutShort, fileSize, sizeof(preamble));
    }
    const uint32_t version = GetLE32(preamble + 8);
    ClearSightHeader h;
    TraceFileRefusal why;
    if (!ReadHeader(version, fileSize, h, why)) {
        VaeLogger::AddLineV("%s: version %u header block short or its record area start out of range",
                            m_path.c_str(), version);
        return Refuse(RESULT_FAILED, why.kind, why.first, why.second);
    }
    if (h.firstRecord < h.recordAreaStart) {
        VaeLogger::AddLineV("%s: oldest record at %u lies before the record area at %u", m_path.c_str(),
                            h.firstRecord, h.recordAreaStart);
        return Refuse(RESULT_FILE_CORRUPT, TraceFileRefusalKind::FirstRecordOutsideArea, h.firstRecord,
                      h.recordAreaStart);
    }
    const uint64_t baseTime = BaseTimeOf(h);
    const uint32_t headerSize = FindVersion(version)->recordHeaderSize;
    // In a wrapped file the oldest record lies at or behind the end of the newest. Example: area
    // start 744, wrapEnd 5000, firstRecord 5200 and areaLast 9999 give a first pass over 5200 to
    // 10000 and a second over 744 to 5000.
    const bool wrapped = h.wrapEnd != 0 && h.firstRecord >= h.wrapEnd;
    // Versions 1-4 do not record the end of a wrapped area: it runs to the end of the file.
    const uint64_t wrapLimit = version >= 5 ? uint64_t(h.areaLast) + 1 : fileSize;
    // Cut to the file size, so a limit beyond the end of the file cannot lead the first pass past
    // it.
    const uint64_t firstLimit = std::min<uint64_t>(wrapped ? wrapLimit : h.recordAreaEnd, fileSize);

    // The header's count bounds the reservation only as far as the file could hold it.
    std::vector<uint64_t> index;
    // Each record takes at least its header, so a version 6 file of 1 MiB holds at most 1048576 /
    // 35 = 29959 records, whatever count the header claims.
    GrowIndex(index, std::min<uint64_t>(h.recordCount, fileSize / headerSize));
    IndexProgress progress(callback, context);
    // Used for the progress display only. For the wrapped example above it is 4800 + 4256 = 9056
    // bytes.
    const uint64_t total = (firstLimit > h.firstRecord ? firstLimit - h.firstRecord : 0) +
                           (wrapped && h.wrapEnd > h.recordAreaStart ? h.wrapEnd - h.recordAreaStart : 0);
    uint64_t walkedBytes = 0;
    // Shared by both passes, so the record numbers and the limit from the header's count run on
    // across the wrap.
    uint32_t walked = 0;
    TraceFileDamage damage;
    // One pass over [position, limit); false when the walk must end.
    auto pass = [&](uint64_t position, uint64_t limit) {
        Reader walk = WalkReader(position);
        uint8_t record[kMaxRecordHeader];
        // Only the start of a record is held against the limit. Its end is checked against the
        // file size below.
        while (position < limit && walked < h.recordCount) {
            // The limit lies within the file: a header that cannot be read is cut short.
            if (!walk.Read(record, headerSize)) {
                damage = Damaged(TraceFileDamageKind::CutShort, walked + 1, position,
                                 "header cut short by the end of the file");
                return false;
            }
            const uint32_t captured = GetLE32(record + kRecCaptured);
            // Checked before the length is used to find the next record, because a wrong length
            // would make the walk read packet bytes as headers.
            if (captured > MAX_FRAME_BYTES) {
                const std::string text =
                    "captured length " + std::to_string(captured) + " > " + std::to_string(MAX_FRAME_BYTES);
                damage = Damaged(TraceFileDamageKind::BadLength, walked + 1, position, text.c_str());
                return false;
            }
            // Computed in 64 bits, so it cannot wrap. A version 6 record at 744 with 60 captured
            // bytes is followed by one at 744 + 35 + 60 = 839.
            const uint64_t next = position + headerSize + captured;
            if (next > fileSize) {
                damage = Damaged(TraceFileDamageKind::CutShort, walked + 1, position,
                                 "cut short by the end of the file");
                return false;
            }
            uint64_t time = 0;
            // Records without bytes never reach the index, so their time is not judged.
            if (captured != 0 && !RecordTime(baseTime, record, time)) {
                const std::string text = "time offset " + std::to_string(GetLE64(record + kRecTimeOffset)) +
                                         " ns from the base lies beyond " + std::to_string(MAX_PACKET_TIME) + " ns";
                damage = Damaged(TraceFileDamageKind::BadTime, walked + 1, position, text.c_str());
                return false;
            }
            walk.Skip(captured);
            // Records without bytes are walked but are no packets.
            if (captured != 0) {
                AddRecord(index, position);
            }
            walkedBytes += next - position;
            position = next;
            ++walked;
            // A callback that asks to stop ends the walk without damage, and the records found so
            // far are still committed.
            if (!progress.Step(walkedBytes, total)) {
                return false;
            }
        }
        return true;
    };
    // The second pass runs only if the first met neither damage nor a stop. If the first used up
    // the header's count, the second ends at once.
    if (pass(h.firstRecord, firstLimit) && wrapped) {
        pass(h.recordAreaStart, h.wrapEnd);
    }
    // Version and base time go in with the index they belong to, as ReadPacket decodes the indexed
    // offsets with them.
    CommitIndex(index, damage, [&] {
        m_version = version;
        m_baseTime = baseTime;
        m_format.medium = static_cast<MediumType>(h.medium);
        m_format.linkSpeed = h.linkSpeed;
        m_format.crcLength = h.crcLength;
        // 100 Mbit/s is stored as 1000000 and gives microseconds, as does a speed of 0.
        m_format.resolution = h.linkSpeed < kNanosecondLinkSpeed ? TIME_RES_MICROSECOND : TIME_RES_NANOSECOND;
    });
    return RESULT_OK;
}

// Expects m_lock held and the packet reader placed at the record's header, as GetPacket and
// GetPackets do.
ResultCode ClearSightTraceFile::ReadPacket(DataBuffer* buffer, FrameData& out) {
    const VersionRow* row = FindVersion(m_version);
    uint8_t record[kMaxRecordHeader];
    // Before the first committed index m_version is 0, which has no row.
    if (row == nullptr || !ReadNext(record, row->recordHeaderSize)) {
        return RESULT_FAILED;
    }
    const uint32_t captured = GetLE32(record + kRecCaptured);
    uint64_t time = 0;
    // The header is read from the file again, so the limits of the walk are applied again here.
    if (captured > MAX_FRAME_BYTES || !RecordTime(m_baseTime, record, time)) {
        return RESULT_FILE_CORRUPT;
    }
    // Without a buffer only the record header is read, and the caller still gets times and
    // lengths.
    if (buffer != nullptr) {
        const ResultCode result = ReadFrameBytes(buffer, captured, out);
        if (result != RESULT_OK) {
            return result;
        }
    }
    out.timestamp = time;
    out.phyErrors = GetLE32(record + kRecPhyErrors);
    out.status = GetLE32(record + kRecAutoNeg);
    out.capturedLength = captured;
    out.wireLength = GetLE32(record + row->wireLengthOffset);
    return RESULT_OK;
}

// The record count and the end of the area are known only after the last packet, so the header
// block is written twice: blank at first to hold its place, then filled in.
bool ClearSightTraceFile::SaveAs(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                             SaveReport* report) {
    TraceFileWriter writer("ClearSightTraceFile::SaveAs", report);
    if (!writer.Open(path, source)) {
        return false;
    }
    const VersionRow& row = kVersions[kWriteVersion - 1];
    const uint32_t areaStart = kPreambleSize + row.blockSize;
    // Zeroed, so bytes that no table entry covers are written as 0.
    uint8_t head[kPreambleSize + kMaxBlockSize] = {};
    memcpy(head, kMagic, sizeof(kMagic));
    PutLE32(head + 8, kWriteVersion);
    writer.Write(head, areaStart);

    // Offsets count from the earliest packet, so none is negative.
    uint64_t first = 0;
    TraceFileWriter::EarliestTimestamp(source, indices, first);
    uint32_t records = 0;
    const bool written = writer.WritePackets(source, indices, [&](const FrameData& frame) {
        // Left out before the counter is raised, so the header's count covers only records that
        // were written.
        if (frame.capturedLength > MAX_FRAME_BYTES) {
            return TraceFileWriter::Record::LeftOut;
        }
        // Readers walk past records without bytes and number only the others: such a
        // packet would be lost from the file, and every later one renumbered.
        if (frame.capturedLength == 0) {
            writer.Refuse(SaveRefusal::EmptyPacket, "a packet without captured bytes cannot be kept in the format");
            return TraceFileWriter::Record::Stop;
        }
        uint8_t record[kMaxRecordHeader] = {};
        PutLE64(record + kRecTimeOffset, frame.timestamp - first);
        PutLE32(record + kRecPhyErrors, frame.phyErrors);
        PutLE32(record + kRecCaptured, frame.capturedLength);
        PutLE32(record + row.wireLengthOffset, frame.wireLength);
        ++records;
        return writer.Write(record, row.recordHeaderSize) && writer.Write(frame.data, frame.capturedLength)
                   ? TraceFileWriter::Record::Written
                   : TraceFileWriter::Record::Stop;
    });
    // Record offsets are 32-bit fields.
    if (written && writer.GetWritten() > UINT32_MAX) {
        // Checked before the size is narrowed to 32 bits for recordAreaEnd below.
        return writer.Refuse(SaveRefusal::TooLarge, "the packets need more than 4 GiB, beyond the format's 32-bit offsets");
    }
    ClearSightHeader header;
    // wrapEnd and areaLast keep their 0, which marks the file as not wrapped.
    header.recordAreaEnd = static_cast<uint32_t>(writer.GetWritten());
    header.recordAreaStart = areaStart;
    header.recordCount = records;
    // The earliest time is split in two and BaseTimeOf joins it again: 1500000250 ns becomes 1 s
    // and 500000250 ns.
    header.baseSeconds = first / 1000000000;
    header.crcLength = source->GetCrcLength();
    header.firstRecord = areaStart;
    header.baseNanoseconds = first % 1000000000;
    header.medium = source->GetMediumType();
    header.linkSpeed = source->GetLinkSpeed();
    uint8_t* block = head + kPreambleSize;
    // No test for absent fields is needed: the layout of version 6 has an offset for every row of
    // both tables.
    for (const FieldRow& field : kClearSightFields) {
        PutLE32(block + field.offset[row.layout], header.*field.field);
    }
    for (const WideFieldRow& field : kWideFields) {
        PutLE64(block + field.offset[row.layout], header.*field.field);
    }
    PutLE32(block + kWriteAreaEndCopy, header.recordAreaEnd);
    // Commit comes last and is skipped when the packets or the header block could not be written.
    return written && writer.WriteAt(kPreambleSize, block, row.blockSize) && writer.Commit();
}
