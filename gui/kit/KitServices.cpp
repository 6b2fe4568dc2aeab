/*
 * Holds the one services pointer that the kit's widgets reach through a getter, which falls back
 * to a local object while that pointer is null.
 */
#include "gui/kit/KitServices.h"

#include <wx/bitmap.h>

namespace {

class StandIn : public KitServices {
public:
    wxBitmap* GetBitmap(const wxString&) override { return &m_none; }
    wxWindow* ShowBusyBox(const wxString&) override { return nullptr; }
    wxString FindProgramFile(const wxString& name) override { return name; }

private:
    wxBitmap m_none;
};

KitServices* g_services = nullptr;

}  // namespace

KitServices& GetKitServices() {
    if (g_services == nullptr) {
        // Built at the first call that needs it, not during static initialisation.
        static StandIn standIn;
        return standIn;
    }
    return *g_services;
}

void SetKitServices(KitServices* services) {
    g_services = services;
}
