#pragma once

// The options dialog: eight pages in a tree book, written back only on OK, and
// one notice saying when the changes take effect. Modal, one ShowModal per
// object; GUI thread only.

#include <wx/dialog.h>

#include <functional>
#include <vector>

class OptBasePanel;
class wxTreebook;

class OptionsDlg : public wxDialog {
public:
    // pageName: the translated title of the page to show, empty for the page shown
    // last. pageAppliesAtOnce: the caller applies that page's settings itself when
    // the dialog ends with OK, so its changes earn no notice.
    OptionsDlg(wxWindow* parent, const wxString& pageName, bool pageAppliesAtOnce);
    ~OptionsDlg() override;

    // The apply step of OK: validates and transfers every page, applies the
    // modified ones in order and shows the notice. False when a page refused its
    // values or a write failed (reported, naming the page); the dialog stays open.
    bool ApplyPages();

    const std::vector<OptBasePanel*>& GetPages() const { return m_pages; }
    wxTreebook* GetTreebook() const { return m_treebook; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    bool Validate() override;

    // Opens the dialog on the page named (the options hook of the dialog seam).
    // The matrix map and graph pages named by their views apply at once.
    static int ShowOn(wxWindow* parent, const wxString& pageName);
    // The page selected when the last dialog closed; 0 before.
    static int GetLastPage() { return s_lastPage; }

private:
    void OnOK(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);

    wxTreebook* m_treebook = nullptr;
    std::vector<OptBasePanel*> m_pages;  // owned by the tree book
    wxString m_pageName;
    bool m_pageAppliesAtOnce;

    static int s_lastPage;
};
