/*
 * Adapts the widget kit's service interface to the program's own bitmap cache, busy dialog and
 * file search.
 */
#include "gui/base/ProgramKitServices.h"

#include "gui/base/BitmapCache.h"
#include "gui/base/BusyDialog.h"
#include "gui/base/ResourceArchive.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/KitServices.h"

namespace {

class ProgramKitServices : public KitServices {
public:
    wxBitmap* GetBitmap(const wxString& name) override { return BitmapCache::Instance()->GetBitmap(name); }
    wxWindow* ShowBusyBox(const wxString& message) override { return new BusyDialog(message); }
    wxString FindProgramFile(const wxString& name) override {
        InitResourceHandlers();
        // The leading :: names the free function; without it the member would call itself without
        // end.
        return ::FindProgramFile(name);
    }
};

}  // namespace

void InstallProgramKitServices() {
    // Static because SetKitServices is given its address, which must stay valid after this
    // function returns.
    static ProgramKitServices services;
    SetKitServices(&services);
}
