#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "basekit/Address.h"

// Fields of the records and counters that the engine's packet thread writes while
// the GUI thread reads them without a lock. One writer: the engine's packet thread.

// A number with relaxed loads and stores: readers see some recent value, never a
// torn one. Add is a load and a store, not a read-modify-write: only the one
// writer thread calls it.
template <class T>
class Relaxed {
    static_assert(std::is_integral_v<T>);

public:
    Relaxed() = default;
    Relaxed(const Relaxed&) = delete;
    Relaxed& operator=(const Relaxed&) = delete;

    T Get() const { return m_value.load(std::memory_order_relaxed); }
    operator T() const { return Get(); }

    // Writer thread only.
    void Set(T value) { m_value.store(value, std::memory_order_relaxed); }
    void Add(T delta) { Set(static_cast<T>(Get() + delta)); }

private:
    std::atomic<T> m_value{0};
};

// GCC's ThreadSanitizer build warns at each fence below (-Wtsan, raised in the
// standard library's <atomic>) that the sanitizer does not model fences. Nothing
// here depends on it: every access the fences order is an atomic's, which the
// sanitizer never takes for a race, so it can neither report one falsely nor miss
// one.
#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wtsan"
#endif

// An Address that the writer may replace while readers copy it: a sequence lock
// over the address's bytes, so a reader gets the old or the new address whole.
class SharedAddress {
public:
    SharedAddress() { Store(Address()); }
    SharedAddress(const SharedAddress&) = delete;
    SharedAddress& operator=(const SharedAddress&) = delete;

    // Any thread; retries while the writer is in the middle of a Store.
    Address Load() const {
        uint64_t words[kWords];
        for (;;) {
            const uint32_t before = m_sequence.load(std::memory_order_acquire);
            for (unsigned i = 0; i < kWords; ++i) {
                words[i] = m_words[i].load(std::memory_order_relaxed);
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((before & 1) == 0 && m_sequence.load(std::memory_order_relaxed) == before) {
                break;
            }
        }
        Address address;
        std::memcpy(static_cast<void*>(&address), words, sizeof address);
        return address;
    }
    operator Address() const { return Load(); }

    // Writer thread only.
    void Store(const Address& address) {
        uint64_t words[kWords] = {};
        std::memcpy(words, static_cast<const void*>(&address), sizeof address);
        const uint32_t sequence = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (unsigned i = 0; i < kWords; ++i) {
            m_words[i].store(words[i], std::memory_order_relaxed);
        }
        m_sequence.store(sequence + 2, std::memory_order_release);
    }

private:
    static_assert(std::is_trivially_copyable_v<Address>);
    static constexpr unsigned kWords = (sizeof(Address) + 7) / 8;

    std::atomic<uint32_t> m_sequence{0};
    std::atomic<uint64_t> m_words[kWords];
};

#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
