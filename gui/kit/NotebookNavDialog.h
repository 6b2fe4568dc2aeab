#pragma once

// The page switcher Ctrl+Tab opens over a Notebook: a dialog without title bar
// listing the pages most recently selected first, the previously selected one
// highlighted. Tab steps forward and Shift+Tab back (with wrap-around) while Ctrl
// is held; releasing Ctrl (or a double click) ends the modal loop with wxID_OK and
// the chosen tab. Lives only while the notebook shows it. GUI thread only.

#include <wx/dialog.h>

#include <map>

class CustomTab;
class Notebook;
class wxListBox;

class NotebookNavDialog : public wxDialog {
public:
    explicit NotebookNavDialog(Notebook* notebook);

    // The tab chosen when the dialog closed, or null.
    CustomTab* GetChosenTab() const { return m_chosenTab; }
    // One step of the list selection: forward (Ctrl+Tab) or back (Ctrl+Shift+Tab).
    void OnNavigationKey(wxNavigationKeyEvent& event);

private:
    void OnKeyUp(wxKeyEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnItemActivated(wxCommandEvent& event);
    void Step(bool forward);
    void CloseDialog();

    wxListBox* m_list = nullptr;
    int m_selectedItem = -1;
    std::map<int, CustomTab*> m_tabOfItem;
    CustomTab* m_chosenTab = nullptr;
};
