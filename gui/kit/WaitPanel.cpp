#include "gui/kit/WaitPanel.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/kit/DialogFit.h"

void HideWaitPanels() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->GetName() == kWaitPanelName && window->IsShown()) {
            window->Hide();
        }
    }
}

WaitPanel::WaitPanel(const wxString& message, wxWindow* owner)
    : m_frame(new wxFrame(owner != nullptr ? wxGetTopLevelParent(owner) : nullptr, wxID_ANY, wxEmptyString,
                          wxDefaultPosition, wxDefaultSize,
                          wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT | wxBORDER_SIMPLE, kWaitPanelName)) {
    auto* panel = new wxPanel(m_frame);
    auto* text = new wxStaticText(panel, wxID_ANY, message);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALL, 30);
    panel->SetSizer(sizer);
    m_frame->SetClientSize(panel->GetBestSize());
    CentreOnOwner(m_frame);
    m_frame->Show();
    m_frame->Update();
}

WaitPanel::~WaitPanel() {
    m_frame->Destroy();
}
