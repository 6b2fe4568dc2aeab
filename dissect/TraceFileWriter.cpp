/*
 * Saves packets to a temporary file that takes the target's name only when it is complete. A
 * writer calls Open first and goes on only if it returns true, since Write, WriteAt and Commit use
 * m_file as it stands; WritePackets then feeds frames to a callback that writes them, and one
 * Commit ends the save. A failed write sets m_failed, which turns later writes into no-ops and
 * makes Commit fail, so the outcome can be judged at the end. Every path that gives up reaches
 * Discard, at the latest through the destructor.
 */
#include "dissect/TraceFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "basekit/TempFiles.h"
#include "basekit/VaeLogger.h"
#include "dissect/DiskTraceFile.h"

TraceFileWriter::TraceFileWriter(const char* who, SaveReport* report)
    : m_who(who), m_report(report != nullptr ? *report : m_ownReport) {
    m_report = SaveReport();
}

TraceFileWriter::~TraceFileWriter() {
    Discard();
}

// Can run repeatedly: m_file is nulled once closed, so the destructor may follow a Commit or a
// failed Open that has already cleaned up.
void TraceFileWriter::Discard() {
    if (m_file != nullptr) {
        fclose(m_file);
        m_file = nullptr;
    }
    m_temp.Discard();
}

void TraceFileWriter::Log(const char* text) const {
    VaeLogger::AddLineV("%s: %s (%s)", m_who.c_str(), text, m_target.c_str());
}

bool TraceFileWriter::Refuse(SaveRefusal refusal, const char* text) {
    if (m_report.refusal == SaveRefusal::None) {
        m_report.refusal = refusal;
        m_report.packet = m_current;
    }
    // No file results from a refused save, so packets counted so far no longer count as written.
    m_report.written = 0;
    if (m_current != 0) {
        VaeLogger::AddLineV("%s: packet %u: %s (%s)", m_who.c_str(), m_current, text, m_target.c_str());
    } else {
        Log(text);
    }
    return false;
}

// Reads errno, so it must run before any logging or cleanup that could change it; callers then
// print m_report.error instead of errno.
void TraceFileWriter::Failed(SaveRefusal refusal) {
    m_failed = true;
    if (m_report.refusal == SaveRefusal::None) {
        m_report.refusal = refusal;
        m_report.error = errno;
    }
    m_report.written = 0;
}

bool TraceFileWriter::Open(const char* path, TraceFile* source, bool replace) {
    m_target = path != nullptr ? path : "";
    m_replace = replace;
    const auto* disk = dynamic_cast<const DiskTraceFile*>(source);
    if (disk != nullptr && disk->IsSameFile(path)) {
        // Truncating the file being read would destroy the very packets to save.
        return Refuse(SaveRefusal::SameFile, "refused to save onto the file being read");
    }
    // A null path or source reaches no system call that would set errno, so the reason is set
    // beforehand.
    errno = EINVAL;
    // The mode a plain fopen would give (0666 less the umask): the renamed result
    // looks like any other save.
    const int fd = path != nullptr && source != nullptr ? m_temp.Create(m_target, 0666) : -1;
    m_file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (m_file == nullptr) {
        Failed(SaveRefusal::CannotCreate);
        // Without a stream the descriptor still has to be closed here; after a successful fdopen,
        // fclose does it.
        if (fd >= 0) {
            close(fd);
        }
        VaeLogger::AddLineV("Open file failed in %s().", m_who.c_str());
        Log(strerror(m_report.error));
        Discard();
        return false;
    }
    return true;
}

bool TraceFileWriter::Write(const void* bytes, size_t size) {
    if (m_failed) {
        return false;
    }
    if (fwrite(bytes, 1, size, m_file) != size) {
        Failed(SaveRefusal::WriteFailed);
        return false;
    }
    m_written += size;
    return true;
}

bool TraceFileWriter::WriteAt(uint64_t offset, const void* bytes, size_t size) {
    if (m_failed) {
        return false;
    }
    // Testing offset first keeps the subtraction from wrapping. With 24 bytes written, offset 20
    // and size 8 fail because only 4 remain. The last seek returns to the end so that the next
    // Write appends; m_written stays unchanged.
    if (offset > m_written || size > m_written - offset ||
        fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0 || fwrite(bytes, 1, size, m_file) != size ||
        fseeko(m_file, 0, SEEK_END) != 0) {
        Failed(SaveRefusal::WriteFailed);
        return false;
    }
    return true;
}

bool TraceFileWriter::Commit() {
    if (m_report.unreadable > 0) {
        VaeLogger::AddLineV("%s: %u packets could not be read and were left out (%s)", m_who.c_str(),
                            m_report.unreadable, m_target.c_str());
    }
    if (m_report.tooLong > 0) {
        VaeLogger::AddLineV("%s: %u frames too long for the format were left out (%s)", m_who.c_str(),
                            m_report.tooLong, m_target.c_str());
    }
    struct stat written {};
    // A size mismatch sets no errno, so it is reported as an I/O error.
    errno = EIO;
    // fflush must precede fsync, which only reaches data already handed to the kernel.
    bool ok = !m_failed && fflush(m_file) == 0 && fsync(fileno(m_file)) == 0 &&
              fstat(fileno(m_file), &written) == 0 && static_cast<uint64_t>(written.st_size) == m_written;
    // fclose stands first so that the stream is closed even when an earlier check failed.
    ok = fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok) {
        Failed(SaveRefusal::WriteFailed);
        VaeLogger::AddLineV("%s: writing failed (%s): %s", m_who.c_str(), m_target.c_str(),
                            strerror(m_report.error));
        Discard();
        return false;
    }
    const std::string& temp = m_temp.GetPath();
    const bool named = m_replace ? rename(temp.c_str(), m_target.c_str()) == 0 : RenameNoReplace(temp, m_target);
    if (!named) {
        Failed(SaveRefusal::WriteFailed);
        VaeLogger::AddLineV("%s: cannot %s %s: %s", m_who.c_str(), m_replace ? "replace" : "create",
                            m_target.c_str(), strerror(m_report.error));
        Discard();
        return false;
    }
    // The file now bears the target's name, so the temporary file is given up before the
    // destructor's Discard runs.
    m_temp.Release();
    // Until its folder is synced the name may be lost with the power. A sync that
    // fails is logged, but the file is whole under its name and what it replaced is
    // gone: the save is done.
    if (!SyncFolderOf(m_target)) {
        VaeLogger::AddLineV("%s: cannot sync the folder of %s: %s", m_who.c_str(), m_target.c_str(),
                            strerror(errno));
    }
    return true;
}

bool TraceFileWriter::WritePackets(TraceFile* source, const std::vector<unsigned>* indices,
                                   const RecordWriter& record) {
    const size_t count = indices != nullptr ? indices->size() : source->GetPacketCount();
    for (size_t i = 0; i < count; ++i) {
        FrameData frame;
        const uint32_t index = indices != nullptr ? (*indices)[i] : static_cast<uint32_t>(i);
        if (source->GetPacket(index, &m_buffer, &frame) != RESULT_OK) {
            ++m_report.unreadable;
            continue;
        }
        // Counts positions in the save, not in the source: with indices {7, 9}, a refusal at
        // packet 9 reports packet 2.
        m_current = static_cast<uint32_t>(i + 1);
        const Record result = record(frame);
        m_current = 0;
        if (result == Record::Stop) {
            return false;
        }
        ++(result == Record::LeftOut ? m_report.tooLong : m_report.written);
    }
    // Catches a failed write even when the callback did not return Stop.
    return !m_failed;
}

bool TraceFileWriter::EarliestTimestamp(TraceFile* source, const std::vector<unsigned>* indices,
                                        uint64_t& earliest) {
    bool found = false;
    const size_t count = indices != nullptr ? indices->size() : source->GetPacketCount();
    for (size_t i = 0; i < count; ++i) {
        FrameData frame;
        const uint32_t index = indices != nullptr ? (*indices)[i] : static_cast<uint32_t>(i);
        // Until found is set, earliest holds whatever the caller passed and must not be compared.
        // Timestamps 50, 30, 40 give 30.
        if (source->GetPacket(index, nullptr, &frame) == RESULT_OK &&
            (!found || frame.timestamp < earliest)) {
            earliest = frame.timestamp;
            found = true;
        }
    }
    return found;
}
