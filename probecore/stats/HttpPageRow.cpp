#include "probecore/include/HttpPageRow.h"

#include "probecore/stats/HttpPage.h"

bool ReadHttpPageRow(const void* record, HttpPageRow& out) {
    const auto* page = static_cast<const HttpPage*>(record);
    if (page == nullptr) {
        return false;
    }
    out.url = page->url.Get();
    out.client = page->client.Load();
    out.subUrls = page->subUrls.Get();
    out.startTime = page->startTime.Get();
    out.updateTime = page->updateTime.Get();
    return true;
}
