#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "basekit/DataBuffer.h"
#include "dissect/TraceFile.h"

// The common frame of the SaveAs writers. Everything goes to a temporary file
// beside the target; Commit checks every write, the size and the close and only
// then renames it over the target. Anything else (a failure, an early return)
// removes the temporary file and leaves an existing target untouched.
class TraceFileWriter {
public:
    // who names the writer in log lines: "LibPcapTraceFile::SaveAs".
    explicit TraceFileWriter(const char* who) : m_who(who) {}
    ~TraceFileWriter();
    TraceFileWriter(const TraceFileWriter&) = delete;
    TraceFileWriter& operator=(const TraceFileWriter&) = delete;

    // Creates the temporary file. Refuses a target that is the file source reads.
    bool Open(const char* path, TraceFile* source);
    // False once any write failed (later writes are not attempted).
    bool Write(const void* bytes, size_t size);
    // Rewrites bytes already written (a header completed at the end).
    bool WriteAt(uint64_t offset, const void* bytes, size_t size);
    uint64_t GetWritten() const { return m_written; }
    bool Commit();

    // Reads every packet to save (entry i of indices, or packet i when indices is
    // null) and hands it to record, bytes included. A packet that cannot be read,
    // or that record leaves out (too long for the format), is counted and logged
    // by Commit. Stop ends the loop (a failed write); the result is then false.
    enum class Record { Written, LeftOut, Stop };
    using RecordWriter = std::function<Record(const FrameData&)>;
    bool WritePackets(TraceFile* source, const std::vector<unsigned>* indices, const RecordWriter& record);

    // Earliest timestamp of the packets to save (null buffer reads); false when
    // none can be read.
    static bool EarliestTimestamp(TraceFile* source, const std::vector<unsigned>* indices,
                                  uint64_t& earliest);

    // Logs "<who>: <text> (<target>)".
    void Log(const char* text) const;

private:
    void Discard();

    std::string m_who;
    std::string m_target;
    std::string m_temp;
    FILE* m_file = nullptr;
    bool m_failed = false;
    uint64_t m_written = 0;  // size of the file so far
    uint32_t m_unreadable = 0;
    uint32_t m_leftOut = 0;
    DataBuffer m_buffer;
};
