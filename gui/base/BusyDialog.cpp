#include "gui/base/BusyDialog.h"

#include <wx/animate.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/base/ResourceArchive.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/WaitPanel.h"

BusyDialog::BusyDialog(const wxString& message) {
    // A tool window, as a wait panel is: a window manager places a borderless
    // dialog itself, wherever it was put (openbox at the top left).
    Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           wxFRAME_TOOL_WINDOW | wxBORDER_SIMPLE, kWaitPanelName);
    SetBackgroundColour(*wxWHITE);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_TRANSIENT);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);

    auto* throbber = new wxAnimationCtrl(this, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxDefaultSize,
                                         wxBORDER_NONE);
    const wxAnimation animation = LoadResourceAnimation("res/throbber.gif", wxANIMATION_TYPE_GIF);
    if (animation.IsOk()) {
        throbber->SetAnimation(animation);
        throbber->Play();
    }
    sizer->Add(throbber, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY, message), 0, wxALL | wxALIGN_CENTER_VERTICAL, 35);

    SetSize(GetBestSize() + wxSize(20, 15));
    Layout();
    CentreOnOwner(this);
    Show(true);
    Enable(true);
}

BusyDialog::~BusyDialog() {
    m_busyCursor.reset();
    m_disabler.reset();
}

bool BusyDialog::Show(bool show) {
    if (!show) {
        m_busyCursor.reset();
        m_disabler.reset();
    }
    const bool changed = wxDialog::Show(show);
    // Shown first or again after an answer box.
    if (show && m_disabler == nullptr) {
        m_disabler = std::make_unique<wxWindowDisabler>(this);
        m_busyCursor = std::make_unique<wxBusyCursor>();
    }
    return changed;
}
