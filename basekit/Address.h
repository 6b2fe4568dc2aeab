#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "basekit/BaseKitExport.h"

// A link or network address: a kind and its raw bytes in network order.
// Shared by dissect and probecore; the packet summary, frame records, tables,
// rules and name resolution all keep and compare these.
// A fixed-size value: the bytes live inline, so copying, comparing and hashing
// an Address never touch the heap (the GUI thread copies addresses out of
// records the receive thread is writing).
class BASEKIT_API Address {
public:
    enum Kind { NONE = 0, MAC = 1, IPV4 = 2, IPV6 = 3 };
    static constexpr unsigned kMaxBytes = 16;

    // Up to kMaxBytes raw bytes with their count; bytes past the count are zero.
    class Bytes {
    public:
        const uint8_t* data() const { return m_data; }
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        uint8_t operator[](size_t i) const { return m_data[i]; }
        std::string_view view() const { return {reinterpret_cast<const char*>(m_data), m_size}; }

        // Keeps the first n bytes of data (n is cut to kMaxBytes).
        void assign(const void* data, size_t n) {
            m_size = static_cast<uint8_t>(n < kMaxBytes ? n : kMaxBytes);
            std::memset(m_data, 0, sizeof m_data);
            std::memcpy(m_data, data, m_size);
        }
        void clear() {
            m_size = 0;
            std::memset(m_data, 0, sizeof m_data);
        }

        bool operator==(const Bytes& other) const {
            return m_size == other.m_size && std::memcmp(m_data, other.m_data, m_size) == 0;
        }
        bool operator==(std::string_view text) const { return view() == text; }

    private:
        uint8_t m_size = 0;
        uint8_t m_data[kMaxBytes] = {};
    };

    Address() = default;
    Address(int kind, const void* bytes) { SetValue(kind, bytes); }

    // Copies 1, 6, 4 or 16 bytes for kinds 0, 1, 2, 3; any other kind keeps no bytes.
    void SetValue(int kind, const void* bytes);
    // Back to the empty address: kind 0, no bytes.
    void Clear() {
        kind = NONE;
        bytes.clear();
    }
    // Bytes a kind holds: 1, 6, 4, 16, else 0.
    static unsigned SizeOf(int kind);

    bool operator==(const Address& other) const { return kind == other.kind && bytes == other.bytes; }
    bool operator!=(const Address& other) const { return !(*this == other); }

    // MAC text for kind 1, dotted IPv4 for kind 2, "" for every other kind.
    std::string ToString() const;
    // The same text written into out (at least VaeUtil::TEXT_BUFFER bytes,
    // NUL-terminated); returns its length. No allocation.
    size_t Format(char* out) const;

    // ff:ff:ff:ff:ff:ff and 255.255.255.255; false for every other kind. Inline:
    // the engine asks for every frame.
    bool IsBroadcast() const {
        if (kind == MAC && bytes.size() == 6) {
            return std::memcmp(bytes.data(), "\xff\xff\xff\xff\xff\xff", 6) == 0;
        }
        if (kind == IPV4 && bytes.size() == 4) {
            return std::memcmp(bytes.data(), "\xff\xff\xff\xff", 4) == 0;
        }
        return false;
    }
    // MAC 01:00:5e:xx:xx:xx (other group addresses are not) and IPv4 224.0.0.0/4.
    bool IsMulticast() const {
        if (kind == MAC && bytes.size() == 6) {
            return bytes[0] == 0x01 && bytes[1] == 0x00 && bytes[2] == 0x5e;
        }
        if (kind == IPV4 && bytes.size() == 4) {
            return (bytes[0] & 0xf0) == 0xe0;
        }
        return false;
    }

    const uint8_t* Data() const { return bytes.data(); }
    unsigned Size() const { return static_cast<unsigned>(bytes.size()); }

    // The byte block first: its first word (the count and the first seven bytes)
    // keys an address in the engine's tables with one load.
    Bytes bytes;
    int kind = NONE;
};
