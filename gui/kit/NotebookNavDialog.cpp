/*
 * Lists the notebook's tabs in history order and lets keys move the highlight. The rows are taken
 * once, in the constructor, which also maps each row to its tab. Both Tab routes, navigation key
 * and char hook, end in Step; releasing Ctrl and a double click end in CloseDialog, which looks
 * the highlighted row up in that map.
 */
#include "gui/kit/NotebookNavDialog.h"

#include <wx/listbox.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "gui/kit/CustomTab.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/Notebook.h"

NotebookNavDialog::NotebookNavDialog(Notebook* notebook) {
    if (!Create(notebook, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBORDER_RAISED)) {
        return;
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(300, 200), 0, nullptr,
                           wxLB_SINGLE | wxBORDER_NONE);
    sizer->Add(m_list, 1, wxEXPAND);
    m_list->Bind(wxEVT_KEY_UP, &NotebookNavDialog::OnKeyUp, this);
    m_list->Bind(wxEVT_NAVIGATION_KEY, &NotebookNavDialog::OnNavigationKey, this);
    m_list->Bind(wxEVT_LISTBOX_DCLICK, &NotebookNavDialog::OnItemActivated, this);
    // GTK does not make a navigation key of Tab inside a list: step on the key.
    Bind(wxEVT_CHAR_HOOK, &NotebookNavDialog::OnCharHook, this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetBackgroundColour(face);
    m_list->SetBackgroundColour(face);

    m_tabOfItem.clear();
    const wxArrayPtrVoid& history = notebook->GetHistory();
    for (size_t i = 0; i < history.GetCount(); ++i) {
        auto* tab = static_cast<CustomTab*>(history[i]);
        const int item = m_list->Append(tab->GetText());
        m_tabOfItem[item] = tab;
    }
    // Row 0 is the latest selection, so the highlight starts one step on: with history C, A, B it
    // rests on A; a single tab wraps back to row 0.
    if (m_list->GetCount() > 0) {
        m_list->SetSelection(0);
        Step(true);
    }
    // Key-up events go to the focused window and do not travel to its parents, so without the
    // focus on the list releasing Ctrl would not reach OnKeyUp.
    m_list->SetFocus();

    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Layout();
    CentreWhenFirstShown(this);
}

void NotebookNavDialog::Step(bool forward) {
    if (m_list == nullptr || m_list->GetCount() == 0) {
        return;
    }
    const int count = static_cast<int>(m_list->GetCount());
    const int selection = m_list->GetSelection();
    if (forward) {
        m_list->SetSelection(selection + 1 == count ? 0 : selection + 1);
    } else {
        // With 3 rows, back from row 0 gives row 2.
        m_list->SetSelection(selection == 0 ? count - 1 : selection - 1);
    }
}

void NotebookNavDialog::OnNavigationKey(wxNavigationKeyEvent& event) {
    Step(event.GetDirection());
}

void NotebookNavDialog::OnCharHook(wxKeyEvent& event) {
    // Tab ends here, so one press cannot step twice; other keys pass on, and the arrows still move
    // the list.
    if (event.GetKeyCode() != WXK_TAB) {
        event.Skip();
        return;
    }
    Step(!event.ShiftDown());
}

void NotebookNavDialog::OnKeyUp(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_CONTROL) {
        CloseDialog();
    }
}

void NotebookNavDialog::OnItemActivated(wxCommandEvent&) {
    CloseDialog();
}

void NotebookNavDialog::CloseDialog() {
    // The choice is stored before the loop ends, ready for GetChosenTab once ShowModal returns.
    m_selectedItem = m_list->GetSelection();
    const auto found = m_tabOfItem.find(m_selectedItem);
    m_chosenTab = found != m_tabOfItem.end() ? found->second : nullptr;
    if (IsModal()) {
        EndModal(wxID_OK);
    }
}
