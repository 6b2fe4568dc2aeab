#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "basekit/DataBuffer.h"
#include "basekit/LockedTempFile.h"
#include "dissect/TraceFile.h"

// The common frame of the SaveAs writers. Everything goes to a temporary file
// beside the target; Commit checks every write, the size and the close, only then
// renames it over the target, and succeeds once the target's folder is synced.
// Anything else (a failure, an early return) removes the temporary file and leaves
// an existing target untouched. What the
// save did goes into the caller's SaveReport as it happens.
class TraceFileWriter {
public:
    // who names the writer in log lines: "LibPcapTraceFile::SaveAs". report (may be
    // null) is reset here and filled by the save.
    TraceFileWriter(const char* who, SaveReport* report);
    ~TraceFileWriter();
    TraceFileWriter(const TraceFileWriter&) = delete;
    TraceFileWriter& operator=(const TraceFileWriter&) = delete;

    // Creates the temporary file. Refuses a target that is the file source reads.
    // Without replace, Commit fails (WriteFailed, EEXIST) when path exists by then.
    bool Open(const char* path, TraceFile* source, bool replace = true);
    // False once any write failed (later writes are not attempted).
    bool Write(const void* bytes, size_t size);
    // Rewrites bytes already written (a header completed at the end).
    bool WriteAt(uint64_t offset, const void* bytes, size_t size);
    uint64_t GetWritten() const { return m_written; }
    bool Commit();

    // Reads every packet to save (entry i of indices, or packet i when indices is
    // null) and hands it to record, bytes included. A packet that cannot be read,
    // or that record leaves out (too long for the format), is counted and logged
    // by Commit. Stop ends the loop (a failed write, a refusal); the result is then
    // false.
    enum class Record { Written, LeftOut, Stop };
    using RecordWriter = std::function<Record(const FrameData&)>;
    bool WritePackets(TraceFile* source, const std::vector<unsigned>* indices, const RecordWriter& record);

    // Earliest timestamp of the packets to save (null buffer reads); false when
    // none can be read.
    static bool EarliestTimestamp(TraceFile* source, const std::vector<unsigned>* indices,
                                  uint64_t& earliest);

    // Logs "<who>: <text> (<target>)".
    void Log(const char* text) const;
    // Ends the save without a file: keeps refusal in the report (with the number of
    // the packet WritePackets is handling, if any) and logs text. Always false.
    bool Refuse(SaveRefusal refusal, const char* text);

private:
    void Discard();
    // A failed write, sync or rename: the first reason stays.
    void Failed(SaveRefusal refusal);

    std::string m_who;
    std::string m_target;
    LockedTempFile m_temp;  // locked while it is written
    FILE* m_file = nullptr;
    bool m_failed = false;
    bool m_replace = true;
    uint64_t m_written = 0;  // size of the file so far
    SaveReport m_ownReport;
    SaveReport& m_report;
    uint32_t m_current = 0;  // 1-based number of the packet being written, 0 outside
    DataBuffer m_buffer;
};
