#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

// A text of a flow or table record that the engine's packet thread writes while the
// GUI thread reads it: changed and copied out under its owner's lock (one lock per
// application, given at construction, not owned).
//
// The packet thread is the only writer, so it reads its own text without the lock
// (Peek). Assign reuses the string's capacity: once a record has held a text as long
// as the new one, changing it allocates nothing.
class LockedText {
public:
    // Longest text kept, in bytes: what a packet gives beyond it is cut (at a UTF-8
    // character boundary), so a record's memory does not grow with crafted packets.
    static constexpr size_t kMaxLength = 1024;

    // text cut to kMaxLength bytes, never inside a UTF-8 sequence.
    static std::string_view Cut(std::string_view text) {
        if (text.size() <= kMaxLength) {
            return text;
        }
        size_t end = kMaxLength;
        // Back over continuation bytes (10xxxxxx) to the start of the cut character.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
        return text.substr(0, end);
    }

    explicit LockedText(std::mutex& lock) : m_lock(&lock) {}
    LockedText(const LockedText&) = delete;
    LockedText& operator=(const LockedText&) = delete;

    // Packet thread.
    const std::string& Peek() const { return m_text; }
    bool Empty() const { return m_text.empty(); }
    void Assign(std::string_view text) {
        text = Cut(text);
        if (text == m_text) {
            return;
        }
        std::lock_guard<std::mutex> hold(*m_lock);
        m_text.assign(text.data(), text.size());
    }
    void Clear() {
        if (!m_text.empty()) {
            std::lock_guard<std::mutex> hold(*m_lock);
            m_text.clear();
        }
    }

    // Any thread: a copy taken under the lock.
    std::string Get() const {
        std::lock_guard<std::mutex> hold(*m_lock);
        return m_text;
    }

private:
    std::mutex* m_lock;
    std::string m_text;
};
