/*
 * Supplies what the option pages share: the change handlers, the small control builders and
 * FinishPage, which a page calls with its filled sizer to get its title bar and layout.
 */
#include "gui/options/OptBasePanel.h"

#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include "gui/kit/TitleBar.h"

OptBasePanel::OptBasePanel(wxWindow* parent, const wxString& title)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxTAB_TRAVERSAL),
      m_title(title) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    SetBackgroundColour(wxColour(246, 245, 241));
}

void OptBasePanel::OnColourChanged(wxEvent& event) {
    // Skipping afterwards lets other handlers of the same colour event still run.
    MarkModified(RESTART_EITHER);
    event.Skip();
}

void OptBasePanel::FinishPage(wxSizer* sizer) {
    SetSizer(sizer);
    // Position 0 puts the title bar above the content the page has already added.
    sizer->Insert(0, new TitleBar(this, m_title, wxID_ANY), 0, wxEXPAND | wxBOTTOM, 5);
    Layout();
}

wxWindow* MakeLabel(wxWindow* parent, const wxString& translated) {
    return new wxStaticText(parent, wxID_ANY, translated + ":");
}

wxSizer* MakeHeading(wxWindow* parent, const wxString& translated) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, translated), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(new wxStaticLine(parent), 1, wxALIGN_CENTER_VERTICAL);
    return row;
}

wxSpinCtrl* MakeSpin(wxWindow* parent, int id, int low, int high, int* value) {
    auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxALIGN_RIGHT, low, high, *value);
    // The validator keeps the pointer and copies both ways on data transfer, so value must outlive
    // the field.
    spin->SetValidator(wxGenericValidator(value));
    return spin;
}
