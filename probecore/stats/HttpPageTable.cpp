#include "probecore/stats/HttpPageTable.h"

#include "basekit/AddressHash.h"
#include "basekit/ProcessHashKey.h"
#include "probecore/stats/TableTimes.h"

namespace {

// Index keys 0 and 1 are the hash tables' empty and deleted marks.
constexpr uint64_t kEmptyKey = 0;
constexpr uint64_t kDeletedKey = 1;

bool IsImage(std::string_view url) {
    return url.ends_with(".png") || url.ends_with(".gif") || url.ends_with(".jpg");
}

}  // namespace

HttpPageTable::HttpPageTable(std::mutex& lock)
    : m_lock(lock),
      m_active(kEmptyKey, kDeletedKey),
      m_retired(new uint32_t[kLimit]),
      m_resources(kEmptyKey, kDeletedKey) {
    Clear();
}

// The index key of (client, url): a 64-bit hash. Two pairs with one key are told
// apart by comparing the record, so a collision never merges two pages.
uint64_t HttpPageTable::Key(const Address& client, std::string_view url) {
    // Keyed by the process's hash key: a client cannot choose pages that crowd the index.
    const uint64_t key = ProcessKeyedMix(ProcessKeyedHash(url), AddressHash()(client));
    return key <= kDeletedKey ? key + 2 : key;
}

uint32_t HttpPageTable::FindPage(uint64_t key, const Address& client, std::string_view url) {
    const uint32_t slot = m_active.Find(key);
    if (slot == Index::kNone) {
        return slot;
    }
    const HttpPage& page = *m_pages[m_active.ValueOf(slot)];
    return page.client.Load() == client && page.url.Peek() == url ? slot : Index::kNone;
}

uint32_t HttpPageTable::FindResourceSlot(uint64_t key, const Address& client, std::string_view url) const {
    const uint32_t slot = m_resources.Find(key);
    if (slot == Index::kNone) {
        return slot;
    }
    const HttpSubUri& resource = m_resourceRecords[slot];
    return resource.client == client && resource.url == url ? slot : Index::kNone;
}

const HttpSubUri* HttpPageTable::FindResource(const Address& client, std::string_view url) const {
    url = LockedText::Cut(url);
    const uint32_t slot = FindResourceSlot(Key(client, url), client, url);
    return slot == Index::kNone ? nullptr : &m_resourceRecords[slot];
}

void HttpPageTable::TouchSlot(uint32_t slot, uint64_t now) {
    m_active.Touch(slot);
    HttpPage& page = *m_pages[m_active.ValueOf(slot)];
    page.updateTime.Set(now);
    page.subUrls.Add(1);
}

bool HttpPageTable::TouchPage(const Address& client, std::string_view url, uint64_t now) {
    url = LockedText::Cut(url);
    const uint32_t slot = FindPage(Key(client, url), client, url);
    if (slot == Index::kNone) {
        return false;
    }
    TouchSlot(slot, now);
    return true;
}

void HttpPageTable::RecordRequest(const Address& client, std::string_view url, std::string_view referer,
                                  uint64_t now) {
    // Records keep URLs cut to a fixed length: compared and hashed cut, too.
    url = LockedText::Cut(url);
    referer = LockedText::Cut(referer);
    if (!referer.empty()) {
        const uint64_t refererKey = Key(client, referer);
        if (const uint32_t slot = FindPage(refererKey, client, referer); slot != Index::kNone) {
            TouchSlot(slot, now);
            AddSubUri(client, url, referer);
            return;
        }
        // A resource fetched for another resource: credit the page of the first.
        const uint32_t slot = FindResourceSlot(refererKey, client, referer);
        if (slot != Index::kNone) {
            m_page = m_resourceRecords[slot].page;  // AddSubUri may reuse that record
            if (TouchPage(client, m_page, now)) {
                m_resources.Touch(slot);
                AddSubUri(client, url, m_page);
                return;
            }
        }
    }
    const uint64_t key = Key(client, url);
    if (const uint32_t slot = m_active.Find(key); slot != Index::kNone) {
        const HttpPage& page = *m_pages[m_active.ValueOf(slot)];
        if (page.client.Load() == client && page.url.Peek() == url) {
            TouchSlot(slot, now);
        }
        return;  // else another page holds this key: not recorded
    }
    const uint32_t count = GetCount();
    if (count < kLimit) {
        m_pages.push_back(std::make_unique<HttpPage>(m_lock));
        StartPage(*m_pages.back(), client, url, now);
        m_active.Add(key, count);
        m_count.store(count + 1, std::memory_order_release);
        return;
    }
    uint32_t index;
    if (m_retiredSize > 0) {
        index = m_retired[m_retiredHead];
        m_retiredHead = (m_retiredHead + 1) % kLimit;
        --m_retiredSize;
        m_active.Add(key, index);
    } else {
        const uint32_t slot = m_active.Front();
        index = m_active.ValueOf(slot);
        if (::Age(m_pages[index]->updateTime, now) < kReuseIdle) {
            return;  // every page is in use: the request is not recorded
        }
        m_active.Rekey(slot, key);
    }
    StartPage(*m_pages[index], client, url, now);
}

void HttpPageTable::StartPage(HttpPage& page, const Address& client, std::string_view url, uint64_t now) {
    page.url.Assign(url);
    page.client.Store(client);
    page.subUrls.Set(0);
    page.startTime.Set(now);
    page.updateTime.Set(now);
}

void HttpPageTable::AddSubUri(const Address& client, std::string_view url, std::string_view page) {
    url = LockedText::Cut(url);
    page = LockedText::Cut(page);
    if (IsImage(url)) {
        return;
    }
    const uint64_t key = Key(client, url);
    uint32_t slot = m_resources.Find(key);
    if (slot != Index::kNone) {
        m_resources.Touch(slot);  // a known resource (or one sharing its key) is refreshed
    } else if (m_resources.Size() < kLimit) {
        slot = m_resources.Add(key);
        m_resourceRecords.resize(slot + 1);
    } else {
        slot = m_resources.Front();
        m_resources.Rekey(slot, key);
    }
    HttpSubUri& resource = m_resourceRecords[slot];
    resource.client = client;
    resource.url.assign(url);
    resource.page.assign(page);
}

void HttpPageTable::RetireIdlePages(uint64_t now) {
    for (uint32_t slot = m_active.Front(); slot != Index::kNone; slot = m_active.Front()) {
        const uint32_t index = m_active.ValueOf(slot);
        if (::Age(m_pages[index]->updateTime, now) <= kRetireIdle) {
            break;
        }
        m_active.Remove(slot);
        m_retired[(m_retiredHead + m_retiredSize) % kLimit] = index;
        ++m_retiredSize;
    }
}

void HttpPageTable::Clear() {
    m_count.store(0, std::memory_order_release);
    m_pages.clear();
    m_pages.reserve(kLimit);
    m_active.Clear();
    m_retiredHead = m_retiredSize = 0;
    m_resources.Clear();
    m_resourceRecords.clear();
}
