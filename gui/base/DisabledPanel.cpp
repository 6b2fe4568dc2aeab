/*
 * A white panel with an icon, two lines of text and a button that calls a stored function pointer
 * with a stored variant. Both constructors fill the members first and then let Build make the
 * controls from them. In the standard form the variant holds the panel itself, and OpenOptionPage
 * takes it back out to learn the page and the window to open the dialog over.
 */
#include "gui/base/DisabledPanel.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "gui/base/BitmapCache.h"
#include "gui/base/DialogSeam.h"

// Supplies the run-time class information that the checks in OpenOptionPage rely on.
wxIMPLEMENT_CLASS(DisabledPanel, wxPanel);

DisabledPanel::DisabledPanel(wxWindow* parent, const wxString& name, const wxString& optionPage)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_THEME),
      m_callback(&DisabledPanel::OpenOptionPage),
      m_optionPage(optionPage),
      m_argument(static_cast<wxObject*>(this)),
      m_firstLine(name + _(" is currently disabled.")),
      m_secondLine(_("to go to option page, which will allow you to enable ") + name + _(".")) {
    Build();
}

// m_optionPage stays empty in this form, so OpenOptionPage is of use as a callback only with a
// panel of the standard form as argument.
DisabledPanel::DisabledPanel(wxWindow* parent, const wxString& firstLine, const wxString& secondLine,
                             Callback callback, const wxVariant& argument)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_THEME),
      m_callback(callback),
      m_argument(argument),
      m_firstLine(firstLine),
      m_secondLine(secondLine) {
    Build();
}

void DisabledPanel::Build() {
    SetBackgroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* first = new wxBoxSizer(wxHORIZONTAL);
    first->Add(new wxStaticBitmap(this, wxID_ANY, *BitmapCache::Instance()->GetBitmap("disabled_32.png")), 0,
               wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* title = new wxStaticText(this, wxID_ANY, m_firstLine);
    // A width of -1 means no wrapping: the line breaks only where its text does.
    title->Wrap(-1);
    title->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).Bold()));
    first->Add(title, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizer->Add(first, 0, wxEXPAND | wxTOP | wxLEFT, 10);

    auto* second = new wxBoxSizer(wxHORIZONTAL);
    second->Add(new wxButton(this, kButtonId, _("&Click Here")), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* text = new wxStaticText(this, wxID_ANY, m_secondLine);
    text->Wrap(-1);
    second->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 5);
    sizer->Add(second, 0, wxEXPAND | wxLEFT, 10);

    // A stretching spacer takes the height left over and so keeps both rows at the top.
    sizer->Add(0, 0, 1, wxEXPAND, 5);
    SetSizer(sizer);
    Layout();
    Bind(wxEVT_BUTTON, &DisabledPanel::OnButton, this, kButtonId);
}

void DisabledPanel::OnButton(wxCommandEvent&) {
    // A null callback is allowed and leaves the button without effect.
    if (m_callback) {
        m_callback(&m_argument);
    }
}

void DisabledPanel::OpenOptionPage(wxVariant* argument) {
    // Type-checked both ways: a variant of another kind, or an object of another
    // class, is no panel.
    if (!argument || argument->IsNull() || !argument->IsValueKindOf(wxCLASSINFO(DisabledPanel))) {
        return;
    }
    auto* panel = wxDynamicCast(argument->GetWxObjectPtr(), DisabledPanel);
    if (!panel) {
        return;
    }
    DialogSeam::ShowOptions(wxGetTopLevelParent(panel), panel->GetOptionPage());
}
