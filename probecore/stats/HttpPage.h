#pragma once

#include <cstdint>
#include <mutex>

#include "probecore/include/SharedValues.h"
#include "probecore/stats/LockedText.h"

// One page of the visited-pages table: a URL a client requested, with the requests
// counted for it since. Written by the engine's packet thread; the GUI thread reads
// it through AppObject::GetTableItem (1000, i) while packets arrive: numbers and the
// address without a lock, the URL through url.Get(). A record is reused in place for
// another page once the table is full.
struct HttpPage {
    explicit HttpPage(std::mutex& lock) : url(lock) {}

    LockedText url;               // "http://" + host + path, or the path as sent
    SharedAddress client;         // the requesting address
    Relaxed<uint32_t> subUrls;    // requests counted for the page after its first one
    Relaxed<uint64_t> startTime;  // ns, the first request
    Relaxed<uint64_t> updateTime; // ns, the latest request counted for the page
};
