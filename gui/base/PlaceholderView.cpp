/*
 * Shows a title and a state line, and gains a list with a book of inner views once AddView is
 * called. Each update event is counted, copied and written to the state line by ShowState.
 * Selections come from the user through OnListSelected or from code through SelectIndex; both
 * leave list and book on the same index, and a selection that changes nothing is not reported to
 * OnNavigated.
 */
#include "gui/base/PlaceholderView.h"

#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/base/PageContext.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/UpdateEvent.h"

PlaceholderView::PlaceholderView(wxWindow* parent, PageContext* page, const wxString& title,
                                 Navigatable* navParent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      Navigatable(navParent),
      m_page(page),
      m_title(title) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, title);
    heading->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).Bold()));
    sizer->Add(heading, 0, wxALL, 8);
    m_state = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_state->SetForegroundColour(wxColour(0x60, 0x60, 0x60));
    sizer->Add(m_state, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    ShowState();

    Bind(wxEVT_PAGE_UPDATE, &PlaceholderView::OnUpdate, this);
    if (m_page) {
        m_page->RegisterView(this);
    }
}

PlaceholderView::~PlaceholderView() = default;

// AddView returns the new inner view, so a chained call nests: "MAC Hosts" goes inside "Physical",
// not beside it.
PlaceholderView* PlaceholderView::MakeLayeredView(wxWindow* parent, PageContext* page, Navigatable* navParent) {
    auto* layered = new PlaceholderView(parent, page, _("Layered View"), navParent);
    layered->AddView(_("Physical"))->AddView(_("MAC Hosts"));
    layered->AddView(_("Net/Transport"))->AddView(_("IP Hosts"));
    layered->AddView(_("Application"));
    return layered;
}

PlaceholderView* PlaceholderView::AddView(const wxString& title) {
    // A view without inner views has neither list nor book. An added view takes the same index in
    // m_views, m_list and m_book: in the layered view "Physical" is 0, "Net/Transport" 1 and
    // "Application" 2.
    if (!m_list) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(160, -1), 0, nullptr, wxLB_SINGLE);
        m_book = new wxSimplebook(this, wxID_ANY);
        row->Add(m_list, 0, wxEXPAND);
        row->Add(m_book, 1, wxEXPAND);
        GetSizer()->Add(row, 1, wxEXPAND);
        m_list->Bind(wxEVT_LISTBOX, &PlaceholderView::OnListSelected, this);
    }
    auto* view = new PlaceholderView(m_book, m_page, title, this);
    m_views.push_back(view);
    Navigatable::AddChild(view);
    m_list->Append(title);
    m_book->AddPage(view, title, false);
    if (m_views.size() == 1) {
        m_list->SetSelection(0);
        m_book->ChangeSelection(0);
    }
    Layout();
    return view;
}

PlaceholderView* PlaceholderView::GetView(int index) const {
    return index >= 0 && index < static_cast<int>(m_views.size()) ? m_views[index] : nullptr;
}

int PlaceholderView::GetCurrentIndex() {
    return m_book ? m_book->GetSelection() : -1;
}

void PlaceholderView::SelectIndex(int index, bool notify) {
    // GetView rejects an index out of range, -1 included, and its success also means that m_list
    // and m_book exist.
    if (!GetView(index) || index == GetCurrentIndex()) {
        return;
    }
    m_list->SetSelection(index);
    m_book->ChangeSelection(index);
    if (notify) {
        OnNavigated();
    }
}

int PlaceholderView::FindIndex(const wxString& name) {
    for (size_t i = 0; i < m_views.size(); ++i) {
        if (m_views[i]->GetTitle() == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void PlaceholderView::OnListSelected(wxCommandEvent& event) {
    const int index = event.GetSelection();
    if (GetView(index) && index != GetCurrentIndex()) {
        // The list box has already moved its own selection, so only the book has to follow.
        // ChangeSelection sends no page events.
        m_book->ChangeSelection(index);
        OnNavigated();
    }
}

void PlaceholderView::OnUpdate(UpdateEvent& event) {
    if (event.m_reason == 1) {
        ++m_resets;
    } else {
        ++m_refreshes;
    }
    // The sender's event need not outlive the dispatch, so a copy is kept for ShowState and
    // GetLastEvent.
    m_last.reset(static_cast<UpdateEvent*>(event.Clone()));
    ShowState();
}

// After 3 refreshes and 1 reset, with a last event that names only layer 2, the untranslated label
// ends in "Refreshes: 3, resets: 1, layer 2".
void PlaceholderView::ShowState() {
    wxString text = wxString::Format(_("Not built yet. Refreshes: %s, resets: %s"), FormatCount(m_refreshes),
                                     FormatCount(m_resets));
    if (m_last && m_last->m_address.kind != Address::NONE) {
        text += wxString::Format(_(", host: %s"), FormatAddress(m_last->m_address));
    }
    if (m_last && m_last->m_action != 0) {
        text += ", " + m_last->m_caption;
    }
    // Layer 0 is shown like any other; a negative layer is left out.
    if (m_last && m_last->m_layer >= 0) {
        text += wxString::Format(_(", layer %d"), m_last->m_layer);
    }
    m_state->SetLabel(text);
}
