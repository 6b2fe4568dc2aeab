#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dissect/TraceFile.h"

// A trace file read from disk. Owns the open file (closed by the destructor).
// Every call may come from any thread: GetPacket and the format getters take the
// file's lock; BuildIndex walks the file without it (one walk at a time) and
// takes it only to put the new index and format in place.
class DISSECT_API DiskTraceFile : public TraceFile {
public:
    // Takes ownership of file, also when the construction fails (it is closed then);
    // path is kept for log lines only.
    DiskTraceFile(FILE* file, const char* path);
    ~DiskTraceFile() override;
    DiskTraceFile(const DiskTraceFile&) = delete;
    DiskTraceFile& operator=(const DiskTraceFile&) = delete;

    MediumType GetMediumType() final;
    uint32_t GetLinkSpeed() final;
    uint32_t GetCrcLength() final;
    TimeResolution GetTimeResolution() final;
    const char* GetLogName() const override { return m_path.c_str(); }

    // Reads the file header and indexes every packet record. A record that runs
    // past the end of the file or is damaged ends the walk (damage is logged and
    // kept for GetDamage); what was indexed before it stays. The callback (may be
    // null) gets the percentage every few thousand records; false stops the walk,
    // still RESULT_OK. An allocation that fails while the file is read refuses it
    // (RESULT_FAILED, refusal OutOfMemory, logged) with nothing of the walk kept: the
    // index in use stays.
    ResultCode BuildIndex(ProgressCallback callback, void* context);
    // Where and why the last index walk ended early; kind None when it reached the
    // end of the records (or was stopped by its callback).
    TraceFileDamage GetDamage() const;
    // Why the last BuildIndex refused the file (a result other than RESULT_OK), when
    // the reader can say; kind None otherwise.
    TraceFileRefusal GetRefusal() const;

    ResultCode GetPacket(uint32_t index, DataBuffer* buffer, FrameData* out) final;
    // Reads the records of the run with one read of the file into buffers[0], each
    // out[i].data pointing into it, when they take at most kRunBytes; else each
    // packet's bytes into its own buffer.
    void GetPackets(uint32_t first, uint32_t count, DataBuffer* buffers, FrameData* out,
                    ResultCode* results) final;
    static constexpr uint64_t kRunBytes = 1 << 20;

    // True when path names the file this object reads (same device and inode).
    bool IsSameFile(const char* path) const;

protected:
    // Reads the file through a window filled with pread: a run of small reads and
    // skips costs one system call per window, and nothing is sought.
    class Reader {
    public:
        Reader(int fd, size_t windowSize) : m_fd(fd), m_window(windowSize) {}
        void Seek(uint64_t offset) { m_cursor = offset; }
        uint64_t Tell() const { return m_cursor; }
        void Skip(uint64_t count) { m_cursor += count; }
        // The next size bytes; false when the file ends first.
        bool Read(void* bytes, size_t size);
        // The next size bytes (at most the window's size) where they lie in the
        // window, valid until the reader is next used; null when the file ends first.
        // Spares Read's copy for a record read in place.
        const uint8_t* Take(size_t size) {
            if (m_cursor >= m_start && m_cursor - m_start + size <= m_length) {
                const uint8_t* bytes = (m_lent != nullptr ? m_lent : m_window.data()) + (m_cursor - m_start);
                m_cursor += size;
                return bytes;
            }
            return Refill(size);
        }
        // The bytes from the cursor to the end of the window, their count into
        // length (0, and null, when the cursor is outside it); the cursor stays.
        // Lets a walk read the records lying whole there in one loop.
        const uint8_t* Ahead(size_t& length) const {
            if (m_cursor >= m_start && m_cursor - m_start < m_length) {
                length = static_cast<size_t>(m_length - (m_cursor - m_start));
                return (m_lent != nullptr ? m_lent : m_window.data()) + (m_cursor - m_start);
            }
            length = 0;
            return nullptr;
        }
        size_t WindowSize() const { return m_window.size(); }
        // Forgets the window (the file may have changed).
        void Drop() { m_length = 0; }
        // Until Unlend the reader reads the length bytes of the file from start on
        // out of bytes (the caller's, which stay valid and unchanged till then),
        // never the file: a read beyond them fails.
        void Lend(const uint8_t* bytes, uint64_t start, size_t length) {
            m_lent = bytes;
            m_start = start;
            m_length = length;
        }
        void Unlend() {
            m_lent = nullptr;
            m_length = 0;
        }
        bool IsLent() const { return m_lent != nullptr; }
        // The size bytes at offset of the file where they lie within the lent
        // bytes; null where they do not, or nothing is lent. The cursor stays.
        const uint8_t* LentAt(uint64_t offset, size_t size) const {
            if (m_lent != nullptr && offset >= m_start && offset - m_start + size <= m_length) {
                return m_lent + (offset - m_start);
            }
            return nullptr;
        }

    private:
        // Take's slow path: the window refilled from the cursor on.
        const uint8_t* Refill(size_t size);

        int m_fd;
        const uint8_t* m_lent = nullptr;  // Lend's bytes, read instead of the window
        std::vector<uint8_t> m_window;
        uint64_t m_start = 0;
        size_t m_length = 0;
        uint64_t m_cursor = 0;
    };

    // Reads a whole file in order for an index walk: chunks of it are read ahead of
    // the walk by kFetchers threads of its own, so that copying a large file out of
    // the page cache runs on other cores while the walk reads its record headers.
    // That pays only where the walk has many records per byte to read (Pays); where
    // records are long, copying dominates and handing chunks between cores costs
    // more than it saves. When its threads cannot start, the file is read chunk by
    // chunk as the walk reaches it. Take and Skip as Reader's; the walk's thread
    // only. Memory: kSlots chunks while it lives; when a chunk's room cannot be had,
    // Take throws std::bad_alloc on the walk's thread.
    class FetchedWalk {
    public:
        // Whether a walk over fileSize bytes is worth reading ahead: a large file
        // whose records are known to be short (a small snap length).
        static bool Pays(uint64_t fileSize, bool shortRecords) {
            return shortRecords && fileSize >= kThreadedFrom;
        }

        // The file's bytes from offset on, up to fileSize.
        FetchedWalk(int fd, uint64_t offset, uint64_t fileSize);
        // Stops the reading threads and waits for them.
        ~FetchedWalk();
        FetchedWalk(const FetchedWalk&) = delete;
        FetchedWalk& operator=(const FetchedWalk&) = delete;

        // The next size bytes (at most 64), valid until the next call; null when the
        // file ends first.
        const uint8_t* Take(size_t size) {
            const uint64_t chunk = m_cursor / kChunk;
            const size_t offset = static_cast<size_t>(m_cursor % kChunk);
            if (chunk == m_current && offset + size <= m_currentLength) {
                m_cursor += size;
                return m_currentBytes + offset;
            }
            return TakeSlow(size);
        }
        // The bytes from the cursor to the end of the chunk at hand, their count
        // into length (0, and null, when the cursor is outside it); the cursor stays.
        const uint8_t* Ahead(size_t& length) const {
            const uint64_t chunk = m_cursor / kChunk;
            const size_t offset = static_cast<size_t>(m_cursor % kChunk);
            if (chunk == m_current && offset < m_currentLength) {
                length = m_currentLength - offset;
                return m_currentBytes + offset;
            }
            length = 0;
            return nullptr;
        }
        void Skip(uint64_t count) { m_cursor += count; }

    private:
        static constexpr size_t kChunk = 1 << 20;
        static constexpr uint32_t kSlots = 8;
        static constexpr uint32_t kFetchers = 2;
        // Smaller files are not worth the threads.
        static constexpr uint64_t kThreadedFrom = 16 * kChunk;

        struct Slot {
            std::vector<uint8_t> bytes;
            size_t length = 0;             // bytes read (short: the file ends in it)
            uint64_t chunk = UINT64_MAX;   // the chunk it holds; guarded by m_mutex
            bool noRoom = false;           // its bytes could not be allocated; guarded by m_mutex
        };

        const uint8_t* TakeSlow(size_t size);
        // Makes chunk the current one (chunks before it are done with).
        void Enter(uint64_t chunk);
        // Reads chunk into its slot.
        void Fill(uint64_t chunk);
        // A reading thread: chunks first, first + kFetchers ... while the walk is
        // fewer than kSlots chunks behind.
        void Fetch(uint64_t first);

        const int m_fd;
        const uint64_t m_fileSize;
        const uint64_t m_chunks;
        uint64_t m_cursor;
        uint64_t m_current = UINT64_MAX;
        const uint8_t* m_currentBytes = nullptr;
        size_t m_currentLength = 0;
        uint8_t m_scratch[64];
        Slot m_slots[kSlots];
        std::mutex m_mutex;
        std::condition_variable m_fetched;  // a slot was filled
        std::condition_variable m_freed;    // the walk moved on, or stop
        uint64_t m_done = 0;  // chunks below it are done with; guarded by m_mutex
        bool m_stop = false;  // guarded by m_mutex
        std::vector<std::thread> m_fetchers;
    };

    // BuildIndex's walk, one at a time (BuildIndex holds m_walkLock); may throw
    // std::bad_alloc.
    virtual ResultCode WalkIndex(ProgressCallback callback, void* context) = 0;
    // Reads the packet record at the packet reader's position (GetPacket has set it
    // to the record and holds the lock).
    virtual ResultCode ReadPacket(DataBuffer* buffer, FrameData& out) = 0;
    // GetPackets' way through a run held in the lent reader: reads the records from
    // first on, each into out and results as ReadPacket would, while each lies
    // wholly within the lent bytes and reads well, up to count; how many it read.
    // GetPackets reads the rest one by one. None, unless a format does better.
    virtual uint32_t ReadLentRecords(uint32_t /*first*/, uint32_t /*count*/, FrameData* /*out*/,
                                     ResultCode* /*results*/) {
        return 0;
    }
    const Reader& PacketReader() const { return m_packetReader; }
    bool ReadNext(void* bytes, size_t size) { return m_packetReader.Read(bytes, size); }
    // Reader::Take on the packet reader.
    const uint8_t* TakeNext(size_t size) { return m_packetReader.Take(size); }
    void SkipNext(uint64_t count) { m_packetReader.Skip(count); }
    // Reads length frame bytes into buffer and points out.data at them. Inline: it
    // runs once per packet read.
    ResultCode ReadFrameBytes(DataBuffer* buffer, uint32_t length, FrameData& out) {
        // A run of records read at once (GetPackets): out.data points into it.
        if (m_packetReader.IsLent()) {
            const uint8_t* stored = TakeNext(length);
            if (stored == nullptr) {
                return RESULT_FILE_CORRUPT;
            }
            out.data = stored;
            return RESULT_OK;
        }
        uint8_t* bytes = static_cast<uint8_t*>(buffer->Allocate(length, 0));
        if (bytes == nullptr) {
            return RESULT_FAILED;
        }
        // Mostly in the window already: one copy, straight from it.
        const uint8_t* stored = length <= m_packetReader.WindowSize() ? TakeNext(length) : nullptr;
        if (stored != nullptr) {
            memcpy(bytes, stored, length);
        } else if (!ReadNext(bytes, length)) {
            return RESULT_FILE_CORRUPT;
        }
        out.data = bytes;
        return RESULT_OK;
    }

    // What the getters report, as the last index walk read it from the file's header.
    struct FileFormat {
        MediumType medium = MEDIUM_UNKNOWN;
        uint32_t linkSpeed = 1000000;
        uint32_t crcLength = 4;
        TimeResolution resolution = TIME_RES_MICROSECOND;
    };

    // Begins an index walk: gives the file's size; false when it cannot be found.
    // The index in use stays until CommitIndex.
    bool StartIndex(uint64_t& fileSize);
    // Ends an index walk: under the lock, apply() stores what the walk read of the
    // header (into m_format and the subclass's own reading state), the index built
    // aside replaces the old one together with where the walk found damage, cached
    // packet bytes are dropped and the generation moves on. index is left holding
    // the old entries.
    template <typename Apply>
    void CommitIndex(std::vector<uint64_t>& index, const TraceFileDamage& damage, Apply apply) {
        std::lock_guard<std::mutex> lock(m_lock);
        apply();
        m_damage = damage;
        m_refusal = TraceFileRefusal();
        m_packetReader.Drop();
        ReplaceIndexLocked(index);
    }
    // Appends offset to a walk's index. An index that must grow asks GrowIndex.
    static void AddRecord(std::vector<uint64_t>& index, uint64_t offset) {
        if (index.size() == index.capacity()) {
            GrowIndex(index, index.size() + 1);
        }
        index.push_back(offset);
    }
    // Gives a walk's index room for count entries (at least twice what it had when it
    // grows): throws std::bad_alloc, as a failed allocation, where the grown index
    // would leave the window less than its reserve of the process's limit of address
    // space (AddressSpaceRoomFor); BuildIndex then refuses the file.
    static void GrowIndex(std::vector<uint64_t>& index, size_t count);
    // A reader for the walk, positioned at offset.
    Reader WalkReader(uint64_t offset) const;
    bool ReadAt(uint64_t offset, void* bytes, size_t size) const;

    // Logs "<path>: record <record> at offset <offset>: <text>" and describes the
    // damage that ends a walk there.
    TraceFileDamage Damaged(TraceFileDamageKind kind, uint64_t record, uint64_t offset, const char* text) const;
    // Ends a BuildIndex that refuses the file: keeps why (GetRefusal) and returns
    // result. The log line is the caller's.
    ResultCode Refuse(ResultCode result, TraceFileRefusalKind kind, uint64_t first = 0, uint64_t second = 0);

    // Counts indexed records and reports progress every 5000 of them.
    class IndexProgress {
    public:
        IndexProgress(ProgressCallback callback, void* context) : m_callback(callback), m_context(context) {}
        // done of total units walked; false when the callback asks to stop. Inline:
        // it runs once per record.
        bool Step(uint64_t done, uint64_t total) {
            return m_callback == nullptr || ++m_counter <= kProgressEvery || Report(done, total);
        }

    private:
        static constexpr uint32_t kProgressEvery = 5000;

        bool Report(uint64_t done, uint64_t total);

        ProgressCallback m_callback;
        void* m_context;
        uint32_t m_counter = 0;
    };

    FILE* m_file;
    std::string m_path;
    FileFormat m_format;  // guarded by m_lock

private:
    // Held for a whole index walk: two walks at once would interleave their logs
    // and race to commit.
    std::mutex m_walkLock;
    Reader m_packetReader;      // guarded by m_lock
    TraceFileDamage m_damage;    // guarded by m_lock
    TraceFileRefusal m_refusal;  // guarded by m_lock
};
