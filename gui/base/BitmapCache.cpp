/*
 * Looks a picture up by name in a map held by one lazily made object, and loads and converts it
 * only on a miss.
 */
#include "gui/base/BitmapCache.h"

#include "gui/base/ResourceArchive.h"

namespace {
std::unique_ptr<BitmapCache> g_cache;
}

BitmapCache* BitmapCache::Instance() {
    if (!g_cache) {
        g_cache = std::make_unique<BitmapCache>();
    }
    return g_cache.get();
}

void BitmapCache::Destroy() {
    g_cache.reset();
}

wxBitmap* BitmapCache::GetBitmap(const wxString& name) {
    auto found = m_bitmaps.find(name);
    if (found != m_bitmaps.end()) {
        return found->second.get();
    }
    const wxImage image = LoadResourceImage("res/" + name, wxBITMAP_TYPE_PNG);
    auto bitmap = image.IsOk() ? std::make_unique<wxBitmap>(image, -1) : std::make_unique<wxBitmap>();
    // The caller gets the heap object's address, which later insertions into the map do not
    // change.
    return m_bitmaps.emplace(name, std::move(bitmap)).first->second.get();
}
