/*
 * Does the work that trace formats on disk share: building the index, finding a record by its
 * number and reading its bytes. A format supplies WalkIndex, which BuildIndex runs, and
 * ReadPacket, which GetPacket and GetPackets call once the reader stands at the record. Reader
 * gives buffered access at a cursor, and FetchedWalk reads ahead on threads for a walk in file
 * order. m_walkLock lets one walk run at a time, while m_lock guards the format, the damage, the
 * refusal and the shared packet reader.
 */
#include "dissect/DiskTraceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cstring>
#include <new>
#include <system_error>

#include "basekit/AddressSpaceRoom.h"
#include "basekit/VaeLogger.h"

namespace {

// Packet reads: big enough that reading in order rarely calls the system, small
// enough that a random read stays cheap.
constexpr size_t kPacketWindow = 64 * 1024;
// Index walks read the whole file in order; a window that stays in the cache
// beats a larger one.
constexpr size_t kWalkWindow = 128 * 1024;

}  // namespace

// Each round either copies what the window holds at the cursor or reads more from the file. On
// failure part of the bytes may have been copied and the cursor moved, so a caller must Seek
// before trying again.
bool DiskTraceFile::Reader::Read(void* bytes, size_t size) {
    auto* out = static_cast<uint8_t*>(bytes);
    while (size > 0) {
        if (m_cursor >= m_start && m_cursor - m_start < m_length) {
            const size_t offset = static_cast<size_t>(m_cursor - m_start);
            const size_t count = std::min(size, m_length - offset);
            memcpy(out, (m_lent != nullptr ? m_lent : m_window.data()) + offset, count);
            out += count;
            size -= count;
            m_cursor += count;
            continue;
        }
        // Lent bytes are never topped up from the file. The failure tells GetPackets that a record
        // is not wholly within the run.
        if (m_lent != nullptr) {
            return false;
        }
        // A block larger than the window goes straight to the caller.
        const bool direct = size >= m_window.size();
        const ssize_t got = pread(m_fd, direct ? out : m_window.data(), direct ? size : m_window.size(),
                                  static_cast<off_t>(m_cursor));
        // Both the end of the file (0) and a read error (-1) end the read.
        if (got <= 0) {
            return false;
        }
        if (direct) {
            out += got;
            size -= static_cast<size_t>(got);
            m_cursor += static_cast<uint64_t>(got);
        } else {
            // The cursor stays where it is: the next round finds it inside the new window and
            // copies from there.
            m_start = m_cursor;
            m_length = static_cast<size_t>(got);
        }
    }
    return true;
}

// Loads the window from the cursor on and returns a pointer to size bytes in it, stepping the
// cursor over them. The pointer holds only until the window is loaded again.
const uint8_t* DiskTraceFile::Reader::Refill(size_t size) {
    if (size > m_window.size() || m_lent != nullptr) {
        return nullptr;
    }
    const ssize_t got = pread(m_fd, m_window.data(), m_window.size(), static_cast<off_t>(m_cursor));
    // Compared as signed values, so that an error of -1 counts as too little rather than as a huge
    // size.
    if (got < static_cast<ssize_t>(size)) {
        // What was read stays usable; the bytes asked for are not all there.
        m_start = m_cursor;
        m_length = got > 0 ? static_cast<size_t>(got) : 0;
        return nullptr;
    }
    m_start = m_cursor;
    m_length = static_cast<size_t>(got);
    m_cursor += size;
    return m_window.data();
}

// The chunk count is rounded up, so a file of two and a half chunks has three. Each fetcher starts
// one chunk after the one before it and advances by kFetchers, so no chunk is read twice.
DiskTraceFile::FetchedWalk::FetchedWalk(int fd, uint64_t offset, uint64_t fileSize)
    : m_fd(fd), m_fileSize(fileSize), m_chunks((fileSize + kChunk - 1) / kChunk), m_cursor(offset) {
    // Must be set before the threads start, because Fetch measures how far it may read ahead from
    // it.
    m_done = offset / kChunk;
    try {
        for (uint32_t fetcher = 0; fetcher < kFetchers; ++fetcher) {
            m_fetchers.emplace_back(&FetchedWalk::Fetch, this, m_done + fetcher);
        }
    } catch (const std::system_error&) {
        // All or none: without its partner a fetcher would leave every other chunk
        // unread. The walk reads the file itself.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_freed.notify_all();
        for (std::thread& fetcher : m_fetchers) {
            fetcher.join();
        }
        m_fetchers.clear();
    }
}

DiskTraceFile::FetchedWalk::~FetchedWalk() {
    {
        // Set under the mutex, so a fetcher that has just tested m_stop and is about to wait
        // cannot miss the wake-up. The joins then keep the slots alive until no thread uses them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_freed.notify_all();
    for (std::thread& fetcher : m_fetchers) {
        fetcher.join();
    }
}

// Fills the slot without holding the mutex. That works because Fetch waits until the slot's former
// chunk, kSlots earlier, lies before m_done, where the walk no longer reads.
void DiskTraceFile::FetchedWalk::Fill(uint64_t chunk) {
    Slot& slot = m_slots[chunk % kSlots];
    const uint64_t start = chunk * kChunk;
    // The last chunk is usually shorter than kChunk.
    size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, m_fileSize - start));
    bool noRoom = false;
    try {
        // Slots only grow, so once each has its full size no more memory is requested.
        if (slot.bytes.size() < want) {
            slot.bytes.resize(want);
        }
    } catch (const std::bad_alloc&) {
        // A reading thread's failure is the walk's: Enter throws it there.
        want = 0;
        noRoom = true;
    }
    size_t got = 0;
    while (got < want) {
        const ssize_t read = pread(m_fd, slot.bytes.data() + got, want - got, static_cast<off_t>(start + got));
        if (read <= 0) {
            break;  // the walk finds the chunk short and ends there
        }
        got += static_cast<size_t>(read);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Length, chunk number and failure flag change together under the mutex, since Enter takes
        // the chunk number as the sign that the slot is ready.
        slot.length = got;
        slot.chunk = chunk;
        slot.noRoom = noRoom;
    }
    // Only the walk waits on m_fetched, so waking one thread is enough.
    m_fetched.notify_one();
}

void DiskTraceFile::FetchedWalk::Fetch(uint64_t first) {
    for (uint64_t chunk = first; chunk < m_chunks; chunk += kFetchers) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // With four slots and m_done at 10, for example, chunks up to 13 may be read, while 14
            // waits until the walk has left 10.
            m_freed.wait(lock, [&] { return m_stop || chunk < m_done + kSlots; });
            if (m_stop) {
                return;
            }
        }
        Fill(chunk);
    }
}

// Makes the chunk the current one and gives the slots of earlier chunks back to the fetchers.
// Pointers into those slots must not be used afterwards.
void DiskTraceFile::FetchedWalk::Enter(uint64_t chunk) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (chunk > m_done) {
        m_done = chunk;
        m_freed.notify_all();
    }
    Slot& slot = m_slots[chunk % kSlots];
    if (m_fetchers.empty()) {
        if (slot.chunk != chunk) {
            // Fill locks the same mutex, which is not recursive, so holding it here would
            // deadlock.
            lock.unlock();
            Fill(chunk);
            lock.lock();
        }
    } else {
        // The wanted chunk cannot be overwritten before it is seen: the next chunk for this slot
        // has to wait until m_done moves past this one.
        m_fetched.wait(lock, [&] { return slot.chunk == chunk; });
    }
    if (slot.noRoom) {
        // Thrown on the walk's own thread, where BuildIndex can catch it. An exception leaving a
        // fetcher would end the program.
        throw std::bad_alloc();
    }
    m_current = chunk;
    m_currentBytes = slot.bytes.data();
    m_currentLength = slot.length;
}

// Returns size bytes in one piece, straight from the slot if they lie in one chunk, else put
// together in m_scratch. Null means that the file or the chunk ends too early.
const uint8_t* DiskTraceFile::FetchedWalk::TakeSlow(size_t size) {
    assert(size <= sizeof(m_scratch));
    // Written as a subtraction, so a cursor near the top of the range cannot overflow.
    if (m_cursor >= m_fileSize || m_fileSize - m_cursor < size) {
        return nullptr;
    }
    const uint64_t chunk = m_cursor / kChunk;
    if (chunk != m_current) {
        Enter(chunk);
    }
    const size_t offset = static_cast<size_t>(m_cursor % kChunk);
    if (offset + size <= m_currentLength) {
        m_cursor += size;
        return m_currentBytes + offset;
    }
    if (m_currentLength < kChunk) {
        return nullptr;  // the chunk was read short
    }
    // The bytes run on into the next chunk.
    const size_t first = kChunk - offset;
    // The front part must be copied before Enter, which frees this chunk's slot for a fetcher.
    // With 10 bytes left in the chunk and 16 wanted, 10 come from here and 6 from the next one.
    memcpy(m_scratch, m_currentBytes + offset, first);
    Enter(chunk + 1);
    if (m_currentLength < size - first) {
        return nullptr;
    }
    memcpy(m_scratch + first, m_currentBytes, size - first);
    m_cursor += size;
    return m_scratch;
}

// Takes ownership of file from the call on, even when construction fails.
DiskTraceFile::DiskTraceFile(FILE* file, const char* path) try
    : m_file(file), m_path(path ? path : ""), m_packetReader(fileno(file), kPacketWindow) {
    assert(file != nullptr);
} catch (...) {
    // No destructor runs for an object never made: the file is closed here, and
    // the exception goes on.
    fclose(file);
}

DiskTraceFile::~DiskTraceFile() {
    fclose(m_file);
}

MediumType DiskTraceFile::GetMediumType() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_format.medium;
}

uint32_t DiskTraceFile::GetLinkSpeed() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_format.linkSpeed;
}

uint32_t DiskTraceFile::GetCrcLength() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_format.crcLength;
}

TimeResolution DiskTraceFile::GetTimeResolution() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_format.resolution;
}

// The lock is held through the whole read, because all packet reads share the cursor and window of
// m_packetReader.
ResultCode DiskTraceFile::GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    uint64_t offset = 0;
    if (out == nullptr || !FindRecordLocked(index, offset)) {
        return RESULT_FAILED;
    }
    m_packetReader.Seek(offset);
    return ReadPacket(buffer, *out);
}

// Tries to fetch the whole run with one read into the first buffer and lends those bytes to the
// packet reader. If that is not possible, the records are read one by one. Each record gets its
// own result, so one failure does not stop the others.
void DiskTraceFile::GetPackets(uint32_t first, uint32_t count, DataBuffer* buffers, FrameData* out,
                               ResultCode* results) {
    std::lock_guard<std::mutex> lock(m_lock);
    // The records of a run lie one after the other: from the first one's offset to
    // the next one's, or to the end of the file after the last record.
    const auto runEnd = [&](uint64_t& end) {
        struct stat file {};
        if (FindRecordLocked(first + count, end)) {
            return true;
        }
        if (fstat(fileno(m_file), &file) != 0) {
            return false;
        }
        end = static_cast<uint64_t>(file.st_size);
        return true;
    };
    uint64_t begin = 0;
    uint64_t end = 0;
    uint8_t* bytes = nullptr;
    size_t got = 0;
    // In a wrapped trace the record after the run can lie at a lower offset, such as 744 after
    // 9000. Then end is not above begin and the shared read is skipped.
    if (count > 0 && FindRecordLocked(first, begin) && runEnd(end) && end > begin &&
        end - begin <= kRunBytes) {
        const size_t size = static_cast<size_t>(end - begin);
        bytes = static_cast<uint8_t*>(buffers[0].Allocate(static_cast<uint32_t>(size), 0));
        while (bytes != nullptr && got < size) {
            const ssize_t read =
                pread(fileno(m_file), bytes + got, size - got, static_cast<off_t>(begin + got));
            if (read <= 0) {
                break;  // the records past what was read fail as a short file's do
            }
            got += static_cast<size_t>(read);
        }
        if (bytes != nullptr) {
            // Lends only the bytes that were really read.
            m_packetReader.Lend(bytes, begin, got);
        }
    }
    // ReadLentRecords returns the index at which this loop goes on. Without lent bytes the loop
    // starts at 0.
    for (uint32_t i = bytes != nullptr ? ReadLentRecords(first, count, out, results) : 0; i < count; ++i) {
        uint64_t offset = 0;
        if (!FindRecordLocked(first + i, offset)) {
            results[i] = RESULT_FAILED;
            continue;
        }
        m_packetReader.Seek(offset);
        results[i] = ReadPacket(&buffers[i], out[i]);
        // Record 0 is not tried again, because its buffer holds the lent bytes of the whole run.
        if (results[i] != RESULT_OK && i > 0 && m_packetReader.IsLent()) {
            // A record that does not lie within the run's bytes (a ring the trace
            // wrapped around) is read on its own, into its own buffer.
            m_packetReader.Unlend();
            m_packetReader.Seek(offset);
            results[i] = ReadPacket(&buffers[i], out[i]);
            m_packetReader.Lend(bytes, begin, got);
        }
    }
    // The lent bytes belong to the caller's buffer, so the reader must let go of them before
    // returning.
    if (m_packetReader.IsLent()) {
        m_packetReader.Unlend();
    }
}

void DiskTraceFile::GrowIndex(std::vector<uint64_t>& index, size_t count) {
    if (count <= index.capacity()) {
        return;
    }
    // At least doubling keeps repeated growth cheap: from a capacity of 1000, a count of 1001
    // gives 2000 and a count of 5000 gives 5000.
    const size_t grown = std::max(count, index.capacity() * 2);
    if (!AddressSpaceRoomFor(grown * sizeof(uint64_t))) {
        throw std::bad_alloc();
    }
    index.reserve(grown);
}

// Takes only m_walkLock, so packets can be read while a walk is running.
ResultCode DiskTraceFile::BuildIndex(ProgressCallback callback, void* context) {
    std::lock_guard<std::mutex> walking(m_walkLock);
    try {
        return WalkIndex(callback, context);
    } catch (const std::bad_alloc&) {
        // The walk's index, readers and threads went as the exception left them.
        VaeLogger::AddLineV("%s: refused unread: out of memory", m_path.c_str());
        return Refuse(RESULT_FAILED, TraceFileRefusalKind::OutOfMemory);
    }
}

TraceFileDamage DiskTraceFile::GetDamage() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_damage;
}

TraceFileRefusal DiskTraceFile::GetRefusal() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_refusal;
}

// Takes m_lock itself, so the caller must not hold it. It hands result back so that a walk can
// record the reason and return in one statement.
ResultCode DiskTraceFile::Refuse(ResultCode result, TraceFileRefusalKind kind, uint64_t first, uint64_t second) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_refusal = TraceFileRefusal{kind, first, second};
    return result;
}

// The record number goes only into the log line; the returned damage keeps kind and offset.
// Nothing is stored until the walk commits it.
TraceFileDamage DiskTraceFile::Damaged(TraceFileDamageKind kind, uint64_t record, uint64_t offset,
                                       const char* text) const {
    VaeLogger::AddLineV("%s: record %" PRIu64 " at offset %" PRIu64 ": %s; index ends there", m_path.c_str(),
                        record, offset, text);
    TraceFileDamage damage;
    damage.kind = kind;
    damage.offset = offset;
    return damage;
}

// Compares device and inode, so another name or a link to the same file is recognised. Inode
// numbers alone can repeat between file systems. A path that cannot be examined counts as a
// different file.
bool DiskTraceFile::IsSameFile(const char* path) const {
    struct stat target {};
    struct stat own {};
    return path != nullptr && stat(path, &target) == 0 && fstat(fileno(m_file), &own) == 0 &&
           target.st_dev == own.st_dev && target.st_ino == own.st_ino;
}

// Asks for the size at every walk, so a file that has grown is seen at its present length.
bool DiskTraceFile::StartIndex(uint64_t& fileSize) {
    struct stat info {};
    if (fstat(fileno(m_file), &info) != 0) {
        return false;
    }
    fileSize = static_cast<uint64_t>(info.st_size);
    return true;
}

// Has a window and cursor of its own, so a walk does not disturb packet reads.
DiskTraceFile::Reader DiskTraceFile::WalkReader(uint64_t offset) const {
    Reader reader(fileno(m_file), kWalkWindow);
    reader.Seek(offset);
    return reader;
}

// The empty window sends the read straight into the caller's memory, and no shared reader is
// involved, so m_lock is not needed.
bool DiskTraceFile::ReadAt(uint64_t offset, void* bytes, size_t size) const {
    Reader reader(fileno(m_file), 0);
    reader.Seek(offset);
    return reader.Read(bytes, size);
}

// Returns the callback's answer, and false ends the walk. 4528 of 9056 bytes give 50 percent. The
// cap at 100 covers a last record that runs past the limit used for the total.
bool DiskTraceFile::IndexProgress::Report(uint64_t done, uint64_t total) {
    m_counter = 0;
    // Multiplied before dividing: a file under 100 bytes must not divide by zero.
    const uint64_t percent = total == 0 ? 100 : std::min<uint64_t>(100, done * 100 / total);
    return m_callback(m_context, static_cast<unsigned>(percent));
}
