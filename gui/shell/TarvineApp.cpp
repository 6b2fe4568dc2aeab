#include "gui/shell/TarvineApp.h"

#include <wx/frame.h>
#include <wx/intl.h>

bool TarvineApp::OnInit() {
    if (!wxApp::OnInit()) {
        return false;
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, _("Tarvine"), wxDefaultPosition, wxSize(1024, 720));
    frame->Show();
    SetTopWindow(frame);
    return true;
}

int TarvineApp::OnExit() {
    return wxApp::OnExit();
}
