#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/Address.h"
#include "probecore/stats/HttpPage.h"
#include "probecore/stats/RecencyIndex.h"
#include "probecore/include/ProbeCoreExport.h"

// A resource URL a client requested and the page it was credited to. Packet thread only.
struct HttpSubUri {
    Address client;
    std::string url;
    std::string page;  // the page's URL
};

// The visited pages of the HTTP application and the resource -> page map that credits
// resources (images, scripts, anything requested with a referer) to the page they
// were fetched for, also through other resources.
//
// Pages and resources are keyed by (client address, URL). At most kLimit page records
// and kLimit resource records exist. A page idle for more than kRetireIdle is retired:
// it stays listed but a new request for it starts a new page. Once the table is full a
// new page reuses the oldest retired record, else the least recently requested active
// one idle for at least kReuseIdle, else it is not recorded. Resources are reused by
// least recent use.
//
// URLs are kept cut to LockedText::kMaxLength bytes (and compared so).
//
// Every method runs on the engine's packet thread, except GetCount and GetItem (any
// thread, no lock: a record is complete before the count includes it and records
// never move). Records are allocated while the table grows; after that nothing is,
// except a text longer than the record has held before.
class PROBECORE_API HttpPageTable {
public:
    static constexpr uint32_t kLimit = 50000;
    static constexpr uint64_t kRetireIdle = 60000000000ULL;   // ns
    static constexpr uint64_t kReuseIdle = 20000000000ULL;  // ns

    // lock: the owner's, guarding the page URLs; not owned.
    explicit HttpPageTable(std::mutex& lock);
    HttpPageTable(const HttpPageTable&) = delete;
    HttpPageTable& operator=(const HttpPageTable&) = delete;

    // One request of url by client at now (ns) with its referer (empty: none): credited
    // to the referer's page (directly, or through the resource the referer names),
    // else to url's own page, made when new.
    void RecordRequest(const Address& client, std::string_view url, std::string_view referer, uint64_t now);
    // Credits one request at now to the active page (client, url): true when there is one.
    bool TouchPage(const Address& client, std::string_view url, uint64_t now);
    // Remembers that (client, url) belongs to page; a known resource is refreshed. URLs
    // ending in ".png", ".gif" or ".jpg" are not remembered (nothing is fetched from them).
    void AddSubUri(const Address& client, std::string_view url, std::string_view page);
    // Retires the pages idle for more than kRetireIdle at now.
    void RetireIdlePages(uint64_t now);
    void Clear();

    // The resource (client, url); null when unknown.
    const HttpSubUri* FindResource(const Address& client, std::string_view url) const;
    uint32_t GetResourceCount() const { return m_resources.Size(); }

    // Any thread.
    uint32_t GetCount() const { return m_count.load(std::memory_order_acquire); }
    // Any thread; null at or past the count.
    const HttpPage* GetItem(uint32_t i) const { return i < GetCount() ? m_pages.data()[i].get() : nullptr; }

private:
    struct KeyHash {
        uint64_t operator()(uint64_t key) const { return key; }
    };
    using Index = RecencyIndex<uint64_t, KeyHash, uint32_t>;

    static uint64_t Key(const Address& client, std::string_view url);
    // The active page slot / resource slot of (client, url) under its key; kNone when absent.
    uint32_t FindPage(uint64_t key, const Address& client, std::string_view url);
    uint32_t FindResourceSlot(uint64_t key, const Address& client, std::string_view url) const;
    // Credits one request at now to the active page in slot.
    void TouchSlot(uint32_t slot, uint64_t now);
    void StartPage(HttpPage& page, const Address& client, std::string_view url, uint64_t now);

    std::mutex& m_lock;
    std::vector<std::unique_ptr<HttpPage>> m_pages;  // creation order; reserved to kLimit
    std::atomic<uint32_t> m_count{0};
    Index m_active;  // active pages, least recently requested first; value: page index
    // Retired page indexes, oldest first: a ring of kLimit.
    std::unique_ptr<uint32_t[]> m_retired;
    uint32_t m_retiredHead = 0;
    uint32_t m_retiredSize = 0;
    Index m_resources;  // least recently used first; slot = index in m_resourceRecords
    std::vector<HttpSubUri> m_resourceRecords;
    std::string m_page;  // scratch: a resource's page while it is credited
};
