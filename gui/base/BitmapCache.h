#pragma once

// The program's pictures by name, each read from the resource archive and decoded
// once per run. GUI thread only; no lock.

#include <wx/bitmap.h>
#include <wx/string.h>

#include <map>
#include <memory>

class BitmapCache {
public:
    // The single cache, created on first use.
    static BitmapCache* Instance();
    // Deletes the cache and its bitmaps. The program calls it in OnExit, while the
    // toolkit still runs (a bitmap deleted after it would crash); a later Instance()
    // starts a new, empty cache.
    static void Destroy();

    // The bitmap of "res/" + name (PNG). Names are compared exactly, letter case
    // included. A picture that cannot be loaded gives an invalid bitmap, kept like
    // any other: the archive is not read again for that name. The bitmap stays
    // valid and owned by the cache until Destroy; callers never delete it.
    wxBitmap* GetBitmap(const wxString& name);

private:
    std::map<wxString, std::unique_ptr<wxBitmap>> m_bitmaps;
};
