/*
 * Reads and writes libpcap capture files. ProbeLibPcap judges the file header alone; WalkIndex
 * walks the records, notes where each one starts, and commits that index together with the record
 * layout and the format. ReadPacket and ReadLentRecords decode single records with that layout, so
 * they depend on a finished WalkIndex. They share ReadRecordHeader with the walk, which puts byte
 * order and length order right. Save writes a file of version 2.4 with microsecond times from the
 * packets of a source trace.
 */
#include "dissect/LibPcapTraceFile.h"

#include <algorithm>
#include <string>
#include <utility>

#include "basekit/VaeLogger.h"
#include "dissect/TraceFileBytes.h"
#include "dissect/TraceFileWriter.h"

namespace {

constexpr size_t kFileHeaderSize = 24;
constexpr size_t kLibPcapRecordHeaderSize = 16;
constexpr uint32_t kMagicMicro = 0xA1B2C3D4;
// Captures cut to at most this many bytes a frame have short records: their index
// walk reads the file ahead on other threads (DiskTraceFile::FetchedWalk).
constexpr uint32_t kShortSnapLength = 1024;

// Magics of files that look like ours but are not read, as read little-endian.
struct RefusedMagic {
    uint32_t magic;
    const char* reason;
    TraceFileRefusalKind kind;
};
// The modified format has a row for either byte order. The pcapng value reads the same in both, so
// one row is enough for it.
constexpr RefusedMagic kRefusedMagics[] = {
    {0x0A0D0D0A, "pcapng files are not read", TraceFileRefusalKind::Pcapng},
    {0xA1B2CD34, "modified libpcap files are not read", TraceFileRefusalKind::ModifiedPcap},
    {0x34CDB2A1, "modified libpcap files are not read", TraceFileRefusalKind::ModifiedPcap},
};

struct MagicRow {
    uint32_t magic;  // as read little-endian
    TimeResolution resolution;
    bool byteSwapped;
};
// The last two rows are the first two with their bytes reversed: a header written in the other
// byte order.
constexpr MagicRow kMagics[] = {
    {0xA1B2C3D4, TIME_RES_MICROSECOND, false},
    {0xA1B23C4D, TIME_RES_NANOSECOND, false},
    {0xD4C3B2A1, TIME_RES_MICROSECOND, true},
    {0x4D3CB2A1, TIME_RES_NANOSECOND, true},
};

struct LinkTypeRow {
    uint32_t linkType;
    MediumType medium;
};
// The writer walks it backwards: medium -> link type (Ethernet when not found).
constexpr LinkTypeRow kLinkTypes[] = {
    {1, MEDIUM_ETHERNET}, {6, MEDIUM_TOKEN_RING},   {9, MEDIUM_PPP},
    {10, MEDIUM_FDDI},    {104, MEDIUM_CISCO_HDLC},
};

uint16_t Swap16(uint16_t v) {
    return __builtin_bswap16(v);
}
uint32_t Swap32(uint32_t v) {
    return __builtin_bswap32(v);
}

const MagicRow* FindMagic(uint32_t magic) {
    for (const MagicRow& row : kMagics) {
        if (row.magic == magic) {
            return &row;
        }
    }
    return nullptr;
}

// Decodes the 24 header bytes; false when the magic is unknown.
bool DecodeFileHeader(const uint8_t* raw, LibPcapFileHeader& header, bool& byteSwapped,
                      TimeResolution& resolution) {
    header.magic = GetLE32(raw);
    const MagicRow* row = FindMagic(header.magic);
    if (row == nullptr) {
        return false;
    }
    byteSwapped = row->byteSwapped;
    resolution = row->resolution;
    header.versionMajor = GetLE16(raw + 4);
    header.versionMinor = GetLE16(raw + 6);
    header.thisZone = static_cast<int32_t>(GetLE32(raw + 8));
    header.sigFigs = GetLE32(raw + 12);
    header.snapLength = GetLE32(raw + 16);
    header.linkType = GetLE32(raw + 20);
    // header.magic stays as it was read; only the fields after it are swapped.
    if (byteSwapped) {
        header.versionMajor = Swap16(header.versionMajor);
        header.versionMinor = Swap16(header.versionMinor);
        header.thisZone = static_cast<int32_t>(Swap32(static_cast<uint32_t>(header.thisZone)));
        header.sigFigs = Swap32(header.sigFigs);
        header.snapLength = Swap32(header.snapLength);
        header.linkType = Swap32(header.linkType);
    }
    return true;
}

}  // namespace

// Returns true when the header is of a version that is read. On false, why is filled only for a
// format or version that is recognized and refused, or for a header cut short; for a file of some
// other kind it is left untouched.
bool ProbeLibPcap(FILE* file, const char* path, TraceFileRefusal& why) {
    uint8_t raw[kFileHeaderSize];
    LibPcapFileHeader header;
    bool byteSwapped = false;
    TimeResolution resolution = TIME_RES_MICROSECOND;
    const size_t got = fseeko(file, 0, SEEK_SET) == 0 ? fread(raw, 1, sizeof(raw), file) : 0;
    // Four bytes are enough to name a refused format, even when the rest of the header is missing.
    if (got >= 4) {
        for (const RefusedMagic& refused : kRefusedMagics) {
            if (GetLE32(raw) == refused.magic) {
                VaeLogger::AddLineV("%s: %s", path, refused.reason);
                why = TraceFileRefusal{refused.kind, 0, 0};
                return false;
            }
        }
    }
    if (got != sizeof(raw)) {
        // Our magic, then the end of the file: a libpcap file cut inside its header.
        if (got >= 4 && FindMagic(GetLE32(raw)) != nullptr) {
            why = TraceFileRefusal{TraceFileRefusalKind::HeaderCutShort, got, sizeof(raw)};
        }
        return false;
    }
    if (!DecodeFileHeader(raw, header, byteSwapped, resolution)) {
        return false;
    }
    // Versions before 2.3 are not read; 2.3, 2.4 and the 543 of an old writer are.
    if (header.versionMajor > 2 || (header.versionMajor == 2 && header.versionMinor >= 3)) {
        return true;
    }
    VaeLogger::AddLineV("%s: libpcap version %u.%u files are not read", path, header.versionMajor,
                        header.versionMinor);
    why = TraceFileRefusal{TraceFileRefusalKind::PcapVersion, header.versionMajor, header.versionMinor};
    return false;
}

LibPcapTraceFile::RecordLayout LibPcapTraceFile::LayoutOf(const LibPcapFileHeader& header, bool byteSwapped,
                                                           TimeResolution resolution) {
    RecordLayout layout;
    // Old writers stored the two lengths the other way round.
    if (header.versionMajor == 2) {
        // Mode 1 exchanges the lengths in every record, mode 0 in none. Version 2.3 gets mode 2:
        // ReadRecordHeader decides for each record by comparing the two.
        layout.lengthSwapMode = header.versionMinor <= 2 ? 1 : header.versionMinor == 3 ? 2 : 0;
    } else {
        layout.lengthSwapMode = header.versionMajor == 543 ? 1 : 0;
    }
    layout.byteSwapped = byteSwapped;
    layout.nanoseconds = resolution == TIME_RES_NANOSECOND;
    return layout;
}

// The record is filled in whatever the result, since WalkIndex quotes the bad value in its damage
// text.
inline LibPcapTraceFile::RecordRead LibPcapTraceFile::ReadRecordHeader(const RecordLayout& layout, const uint8_t* raw,
                                                                LibPcapRecordHeader& record) {
    record.seconds = GetLE32(raw);
    record.fraction = GetLE32(raw + 4);
    record.capturedLength = GetLE32(raw + 8);
    record.wireLength = GetLE32(raw + 12);
    // Must come before the comparison of the lengths below, which means nothing on swapped bytes.
    if (layout.byteSwapped) {
        record.seconds = Swap32(record.seconds);
        record.fraction = Swap32(record.fraction);
        record.capturedLength = Swap32(record.capturedLength);
        record.wireLength = Swap32(record.wireLength);
    }
    // A frame cannot have more bytes captured than it had on the wire, so a version 2.3 record
    // storing 1500 and then 60 is read as 60 captured out of 1500.
    if (layout.lengthSwapMode == 1 || (layout.lengthSwapMode == 2 && record.wireLength < record.capturedLength)) {
        std::swap(record.capturedLength, record.wireLength);
    }
    // Tested after the exchange: the captured length is the number of bytes that follow.
    if (record.capturedLength > MAX_FRAME_BYTES) {
        return RecordRead::TooLong;
    }
    // A fraction of a second or more is no time: the record is damaged, or the walk
    // has lost the record boundaries.
    return record.fraction >= (layout.nanoseconds ? 1000000000u : 1000000u) ? RecordRead::BadTime
                                                                             : RecordRead::Ok;
}

// Collects everything in local variables and sets m_layout and m_format only after the walk has
// ended. Damage in a record is no failure: the records before it are kept, the damage is committed
// with them and the result is RESULT_OK.
ResultCode LibPcapTraceFile::WalkIndex(ProgressCallback callback, void* context) {
    uint64_t fileSize = 0;
    if (!StartIndex(fileSize)) {
        return Refuse(RESULT_FAILED, TraceFileRefusalKind::None);
    }
    uint8_t rawHeader[kFileHeaderSize];
    LibPcapFileHeader header;
    bool byteSwapped = false;
    TimeResolution resolution = TIME_RES_MICROSECOND;
    if (!ReadAt(0, rawHeader, sizeof(rawHeader))) {
        return Refuse(RESULT_FAILED, TraceFileRefusalKind::HeaderCutShort, fileSize, sizeof(rawHeader));
    }
    if (!DecodeFileHeader(rawHeader, header, byteSwapped, resolution)) {
        return Refuse(RESULT_FAILED, TraceFileRefusalKind::None);
    }
    const RecordLayout layout = LayoutOf(header, byteSwapped, resolution);
    std::vector<uint64_t> index;
    // Records are at least 16 bytes: reserving for the file's size bounded by that
    // spares the regrowth copies of a large index.
    GrowIndex(index, static_cast<size_t>(std::min<uint64_t>(fileSize / kLibPcapRecordHeaderSize, 1u << 20)));
    IndexProgress progress(callback, context);
    TraceFileDamage damage;
    uint64_t offset = kFileHeaderSize;
    // One walk over the records from offset on, with either reader.
    // Records in the file's own order with the lengths where they belong, the usual
    // file, are read in runs: those lying whole in the walk's bytes at hand, each
    // with two compares. The first one that fails them (damaged, cut by the end of
    // the file, or not wholly at hand) is the one-at-a-time walk's to judge.
    const bool runs = !layout.byteSwapped && layout.lengthSwapMode == 0;
    const uint32_t fractionLimit = layout.nanoseconds ? 1000000000u : 1000000u;
    // Generic over walk because FetchedWalk and Reader are different types; it needs just Ahead,
    // Skip and Take from them. At the start of each round offset is the first record not yet
    // indexed, and the walk must stand at the same place.
    const auto walkRecords = [&](auto& walk) {
        for (;;) {
            if (runs) {
                size_t ahead = 0;
                const uint8_t* bytes = walk.Ahead(ahead);
                size_t used = 0;
                bool stopped = false;
                // Only the 16 header bytes have to be at hand. A body reaching past the bytes at
                // hand just ends the run, since next has been checked against the file size and
                // Skip moves the walk beyond it.
                while (used + kLibPcapRecordHeaderSize <= ahead) {
                    const uint8_t* raw = bytes + used;
                    const uint32_t captured = GetLE32(raw + 8);
                    // Added up in 64 bits, so a damaged length near 4294967295 cannot wrap next
                    // round to a small value that would pass.
                    const uint64_t next = offset + kLibPcapRecordHeaderSize + captured;
                    // Leaves without noting damage: offset still points at this record, and the
                    // code after the run reads it again and says what is wrong with it, if
                    // anything.
                    if (captured > MAX_FRAME_BYTES || GetLE32(raw + 4) >= fractionLimit || next > fileSize) {
                        break;
                    }
                    AddRecord(index, offset);
                    used += kLibPcapRecordHeaderSize + captured;
                    offset = next;
                    // Step returns false to end the walk early; the records added so far still go
                    // to the commit.
                    if (!progress.Step(next, fileSize)) {
                        stopped = true;
                        break;
                    }
                }
                // Brings the walk level with offset before anything is taken from it.
                walk.Skip(used);
                if (stopped) {
                    break;
                }
            }
            // Handles one record singly, then the next round tries a run again, so a record whose
            // header was merely not at hand costs one pass here.
            LibPcapRecordHeader record;
            const uint64_t number = index.size() + 1;
            const uint8_t* raw = walk.Take(kLibPcapRecordHeaderSize);
            const RecordRead read = raw != nullptr ? ReadRecordHeader(layout, raw, record) : RecordRead::Short;
            if (read == RecordRead::TooLong) {
                const std::string text = "captured length " + std::to_string(record.capturedLength) + " > " +
                                         std::to_string(MAX_FRAME_BYTES);
                damage = Damaged(TraceFileDamageKind::BadLength, number, offset, text.c_str());
                break;
            }
            if (read == RecordRead::BadTime) {
                const std::string text = "fraction of a second " + std::to_string(record.fraction) + " out of range";
                damage = Damaged(TraceFileDamageKind::BadRecord, number, offset, text.c_str());
                break;
            }
            if (read == RecordRead::Short) {
                // Stopping exactly at fileSize is the normal end; 1 to 15 bytes left over are a
                // header cut short.
                if (offset < fileSize) {
                    damage = Damaged(TraceFileDamageKind::CutShort, number, offset,
                                     "header cut short by the end of the file");
                }
                break;
            }
            const uint64_t next = offset + kLibPcapRecordHeaderSize + record.capturedLength;
            // A record without all its bytes is not indexed, so each index entry stands for a
            // frame that lay whole in the file during the walk.
            if (next > fileSize) {
                const std::string text =
                    std::to_string(record.capturedLength) + " bytes cut short by the end of the file";
                damage = Damaged(TraceFileDamageKind::CutShort, number, offset, text.c_str());
                break;
            }
            walk.Skip(record.capturedLength);
            AddRecord(index, offset);
            offset = next;
            if (!progress.Step(next, fileSize)) {
                break;
            }
        }
    };
    // The second argument tells whether records are short, judged by the snapshot length in the
    // header. Either walk starts behind the file header and fills the same index.
    if (FetchedWalk::Pays(fileSize, header.snapLength <= kShortSnapLength)) {
        FetchedWalk walk(fileno(m_file), offset, fileSize);
        walkRecords(walk);
    } else {
        Reader walk = WalkReader(offset);
        walkRecords(walk);
    }
    CommitIndex(index, damage, [&] {
        m_layout = layout;
        m_format.resolution = resolution;
        // Stays unknown for a link type the table lacks; the file is still indexed.
        m_format.medium = MEDIUM_UNKNOWN;
        for (const LinkTypeRow& row : kLinkTypes) {
            if (row.linkType == header.linkType) {
                m_format.medium = row.medium;
                break;
            }
        }
    });
    return RESULT_OK;
}

ResultCode LibPcapTraceFile::ReadPacket(DataBuffer* buffer, FrameData& out) {
    LibPcapRecordHeader record;
    const uint8_t* raw = TakeNext(kLibPcapRecordHeaderSize);
    // Applies the same checks as the index walk, so a record that no longer decodes gives
    // RESULT_FILE_CORRUPT.
    if (raw == nullptr || ReadRecordHeader(m_layout, raw, record) != RecordRead::Ok) {
        return RESULT_FILE_CORRUPT;
    }
    // A null buffer asks for the times and lengths alone.
    if (buffer != nullptr) {
        const ResultCode result = ReadFrameBytes(buffer, record.capturedLength, out);
        if (result != RESULT_OK) {
            return result;
        }
    }
    FillRecord(record, out);
    return RESULT_OK;
}

inline void LibPcapTraceFile::FillRecord(const LibPcapRecordHeader& record, FrameData& out) const {
    // Microseconds become nanoseconds: 2 seconds and a fraction of 500000 give 2500000000. The ull
    // constants force 64-bit arithmetic, where even the largest 32-bit second count fits, at about
    // 4.29e18.
    const uint64_t fractionNs = m_layout.nanoseconds ? record.fraction : record.fraction * 1000ull;
    out.timestamp = record.seconds * 1000000000ull + fractionNs;
    out.capturedLength = record.capturedLength;
    out.wireLength = record.wireLength != 0 ? record.wireLength : record.capturedLength;
    out.phyErrors = 0;
    out.status = 0;
}

// Fills out with pointers to bytes lent by the reader instead of copies, so data is good only as
// long as the reader keeps them. Stops at the first record that cannot be found, lent or decoded
// and returns how many came before it; out and results are set for those alone.
uint32_t LibPcapTraceFile::ReadLentRecords(uint32_t first, uint32_t count, FrameData* out, ResultCode* results) {
    const Reader& reader = PacketReader();
    uint32_t n = 0;
    for (; n < count; ++n) {
        uint64_t offset = 0;
        if (!FindRecordLocked(first + n, offset)) {
            break;
        }
        const uint8_t* raw = reader.LentAt(offset, kLibPcapRecordHeaderSize);
        LibPcapRecordHeader record;
        if (raw == nullptr || ReadRecordHeader(m_layout, raw, record) != RecordRead::Ok) {
            break;
        }
        const uint8_t* data = reader.LentAt(offset + kLibPcapRecordHeaderSize, record.capturedLength);
        if (data == nullptr) {
            break;
        }
        out[n].data = data;
        FillRecord(record, out[n]);
        results[n] = RESULT_OK;
    }
    return n;
}

bool LibPcapTraceFile::SaveAs(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                          SaveReport* report) {
    return Save(path, source, indices, report, true);
}

bool LibPcapTraceFile::SaveAsNew(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                                 SaveReport* report) {
    return Save(path, source, indices, report, false);
}

// SaveAs and SaveAsNew both end here and differ only in the replace flag given to Open. True is
// returned only after Commit has succeeded.
bool LibPcapTraceFile::Save(const char* path, TraceFile* source, const std::vector<unsigned>* indices,
                            SaveReport* report, bool replace) {
    TraceFileWriter writer("LibPcapTraceFile::SaveAs", report);
    if (!writer.Open(path, source, replace)) {
        return false;
    }
    uint32_t linkType = 1;
    const MediumType medium = source->GetMediumType();
    for (const LinkTypeRow& row : kLinkTypes) {
        if (row.medium == medium) {
            linkType = row.linkType;
            break;
        }
    }
    // Zeroed first: the time zone and sigfigs fields at bytes 8 to 15 are not written below and
    // stay 0.
    uint8_t header[kFileHeaderSize] = {};
    PutLE32(header, kMagicMicro);
    // Version 2.4 makes LayoutOf choose mode 0, which matches the captured length going before the
    // wire length in the records below.
    PutLE16(header + 4, 2);
    PutLE16(header + 6, 4);
    // Snapshot length: the largest record written, so readers keep whole frames.
    PutLE32(header + 16, MAX_FRAME_BYTES);
    PutLE32(header + 20, linkType);
    writer.Write(header, sizeof(header));

    const bool written = writer.WritePackets(source, indices, [&writer](const FrameData& frame) {
        // ReadRecordHeader would call such a record too long and the index would end there, hiding
        // the packets behind it; leaving it out keeps the rest readable.
        if (frame.capturedLength > MAX_FRAME_BYTES) {
            return TraceFileWriter::Record::LeftOut;
        }
        // Seconds are a 32-bit field: a later time would be stored wrapped, as a date
        // in 1970.
        const uint64_t seconds = frame.timestamp / 1000000000;
        if (seconds > UINT32_MAX) {
            writer.Refuse(SaveRefusal::TimeOutOfRange,
                          "the packet's time lies after 2106-02-07, beyond the format's 32-bit seconds");
            return TraceFileWriter::Record::Stop;
        }
        uint8_t record[kLibPcapRecordHeaderSize];
        PutLE32(record, static_cast<uint32_t>(seconds));
        // Cut, not rounded: 1999999999 ns become 1 second and 999999 microseconds. Rounding could
        // reach 1000000, which ReadRecordHeader rejects as no time.
        PutLE32(record + 4, static_cast<uint32_t>(frame.timestamp % 1000000000 / 1000));
        PutLE32(record + 8, frame.capturedLength);
        PutLE32(record + 12, frame.wireLength);
        return writer.Write(record, sizeof(record)) && writer.Write(frame.data, frame.capturedLength)
                   ? TraceFileWriter::Record::Written
                   : TraceFileWriter::Record::Stop;
    });
    // A save that stopped part way is not committed.
    return written && writer.Commit();
}
