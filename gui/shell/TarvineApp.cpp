#include "gui/shell/TarvineApp.h"

#include "gui/kit/HelpAccess.h"
#include "gui/shell/BitmapCache.h"
#include "gui/shell/ResourceArchive.h"

#include <wx/frame.h>
#include <wx/intl.h>

bool TarvineApp::OnInit() {
    if (!wxApp::OnInit()) {
        return false;
    }
    InitResourceHandlers();
    auto* frame = new wxFrame(nullptr, wxID_ANY, _("Tarvine"), wxDefaultPosition, wxSize(1024, 720));
    frame->Show();
    SetTopWindow(frame);
    return true;
}

int TarvineApp::OnExit() {
    // Bitmaps and the help window must go while the toolkit still runs.
    CloseHelpController();
    BitmapCache::Destroy();
    return wxApp::OnExit();
}
