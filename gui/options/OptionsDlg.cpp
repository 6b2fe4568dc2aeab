/*
 * Runs the modal options dialog from a table of page titles and factories. The constructor creates
 * every page at once and picks the first one shown; wx then calls TransferDataToWindow when the
 * dialog opens. OK goes through ApplyPages, which validates, transfers and applies before the
 * dialog may close, then shows one restart notice for all pages. m_pages follows the order of the
 * table and of the tree book, so a tree book selection is also an index into it. The selection
 * outlives the object in s_lastPage.
 */
#include "gui/options/OptionsDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <utility>

#include "gui/base/BitmapCache.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/options/OptBasePanel.h"
#include "gui/options/OptDissectDisplayPnl.h"
#include "gui/options/OptEventPanel.h"
#include "gui/options/OptGraphPnl.h"
#include "gui/options/OptLanguagePnl.h"
#include "gui/options/OptMatrixMapPnl.h"
#include "gui/options/OptModulePnl.h"
#include "gui/options/OptOthersPnl.h"
#include "gui/options/OptWarningPnl.h"

namespace {

// The warning switch of the notice.
constexpr int kSavingWarning = 18;

// The pages in tree order.
struct PageRow {
    // Marked for translation only; the constructor translates it for each dialog, as the table is
    // built once.
    const char* title;
    std::function<OptBasePanel*(wxWindow*, const wxString&)> make;
};

// The order fixes the page numbers kept in s_lastPage and the order in which ApplyPages writes.
const std::vector<PageRow>& PageRows() {
    static const std::vector<PageRow> rows = {
        {wxTRANSLATE("Analysis Modules"),
         [](wxWindow* p, const wxString& t) { return new OptModulePnl(p, t); }},
        {wxTRANSLATE("Decode"),
         [](wxWindow* p, const wxString& t) { return new OptDissectDisplayPnl(p, t); }},
        {wxTRANSLATE("Matrix Map"), [](wxWindow* p, const wxString& t) { return new OptMatrixMapPnl(p, t); }},
        {wxTRANSLATE("Graphs"), [](wxWindow* p, const wxString& t) { return new OptGraphPnl(p, t); }},
        {wxTRANSLATE("Events"), [](wxWindow* p, const wxString& t) { return new OptEventPanel(p, t); }},
        {wxTRANSLATE("Warnings"), [](wxWindow* p, const wxString& t) { return new OptWarningPnl(p, t); }},
        {wxTRANSLATE("Language"), [](wxWindow* p, const wxString& t) { return new OptLanguagePnl(p, t); }},
        {wxTRANSLATE("Others"), [](wxWindow* p, const wxString& t) { return new OptOthersPnl(p, t); }},
    };
    return rows;
}

}  // namespace

int OptionsDlg::s_lastPage = 0;

OptionsDlg::OptionsDlg(wxWindow* parent, const wxString& pageName, bool pageAppliesAtOnce)
    : wxDialog(parent, wxID_ANY, _("Options"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pageName(pageName),
      m_pageAppliesAtOnce(pageAppliesAtOnce) {
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    if (wxBitmap* icon = BitmapCache::Instance()->GetBitmap("option.png"); icon != nullptr && icon->IsOk()) {
        wxIcon frameIcon;
        frameIcon.CopyFromBitmap(*icon);
        SetIcon(frameIcon);
    }
    // Set before the child windows are created, because they take the font over from their parent
    // at creation.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }

    m_treebook =
        new wxTreebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_DEFAULT | wxBORDER_THEME);
    std::vector<wxString> titles;
    for (const PageRow& row : PageRows()) {
        const wxString title = wxGetTranslation(row.title);
        OptBasePanel* page = row.make(m_treebook, title);
        // The dialog calls the pages' transfer and validate methods directly, so its own recursive
        // style does not reach their nested controls; each page needs the style too.
        page->SetExtraStyle(page->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
        m_treebook->AddPage(page, title, false);
        m_pages.push_back(page);
        titles.push_back(title);
    }
    // Must come after the loop: the selection needs existing pages and the complete list of
    // titles.
    m_treebook->SetSelection(ChooseStartPage(titles, pageName, s_lastPage));
    wxTreeCtrl* tree = m_treebook->GetTreeCtrl();
    tree->SetMinSize(wxSize(tree->GetBestSize().x + 25, tree->GetBestSize().y));

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_treebook, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateButtonRow(this), 0, wxEXPAND);
    SetSizer(top);
    // The book's best size is its largest page's; measured again once shown, when
    // the toolkit knows its controls' real sizes.
    FitDialogToContents(this, wxSize(650, 0));

    // OnOK does not skip the event, so wxDialog's own OK handling, which would close the dialog
    // without applying the pages, does not run.
    Bind(wxEVT_BUTTON, &OptionsDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &OptionsDlg::OnHelp, this, wxID_HELP);
}

// The tree book still exists here, as wx destroys child windows only in the base class
// destructors. Cancel is remembered just like OK.
OptionsDlg::~OptionsDlg() {
    const int selected = m_treebook->GetSelection();
    if (selected != wxNOT_FOUND) {
        s_lastPage = selected;
    }
}

// The pages are reached one by one: each page transfers its own controls
// (recursively), and the Decode page fills itself here.
bool OptionsDlg::TransferDataToWindow() {
    for (OptBasePanel* page : m_pages) {
        if (!page->TransferDataToWindow()) {
            return false;
        }
    }
    return true;
}

bool OptionsDlg::TransferDataFromWindow() {
    for (OptBasePanel* page : m_pages) {
        if (!page->TransferDataFromWindow()) {
            return false;
        }
    }
    return true;
}

// Stops at the first page that refuses, so later pages are not asked until that one is corrected.
bool OptionsDlg::Validate() {
    for (OptBasePanel* page : m_pages) {
        if (!page->Validate()) {
            return false;
        }
    }
    return true;
}

// All pages are validated and transferred before the first is applied, so a refused value means
// that nothing has been written. A failing ApplyChanges is different: pages ahead of it in the
// order have already written their changes, and these are not rolled back.
bool OptionsDlg::ApplyPages() {
    if (!Validate() || !TransferDataFromWindow()) {
        return false;
    }
    uint32_t flags = 0;
    for (OptBasePanel* page : m_pages) {
        if (page->IsModified()) {
            wxString reason;
            if (!page->ApplyChanges(reason)) {
                // Brings the failing page to the front before the message, so the user finds the
                // controls concerned once it is closed.
                m_treebook->SetSelection(static_cast<size_t>(m_treebook->FindPage(page)));
                ShowMessageBox(this,
                               wxString::Format(_("The options of the page \"%s\" could not be saved: %s"),
                                                page->GetTitle(), reason),
                               "Tarvine", wxOK | wxICON_ERROR);
                return false;
            }
            page->MarkApplied();
        }
        // Outside the modified test, so an unmodified page still contributes the flags it holds.
        // If the matrix map view opened the dialog, the "Matrix Map" flags are left out; flags 1
        // and 4 from other pages still add up to 5 and give one combined notice.
        if (!(m_pageAppliesAtOnce && page->GetTitle() == m_pageName)) {
            flags |= page->GetRestartFlags();
        }
    }
    const wxString notice = RestartNotice(flags);
    if (!notice.empty()) {
        ShowWarning(this, kSavingWarning, notice, wxOK | wxICON_EXCLAMATION);
    }
    return true;
}

void OptionsDlg::OnOK(wxCommandEvent&) {
    // On failure the modal loop simply goes on and the user's entries stay in the controls.
    if (ApplyPages()) {
        EndModal(wxID_OK);
    }
}

void OptionsDlg::OnHelp(wxCommandEvent&) {
    const int selected = m_treebook->GetSelection();
    if (selected != wxNOT_FOUND && selected < static_cast<int>(m_pages.size())) {
        ShowHelpSection(this, m_pages[selected]->GetHelpPage());
    }
}

int OptionsDlg::ShowOn(wxWindow* parent, const wxString& pageName) {
    // A stack object: its destructor has stored the last page by the time the caller gets the
    // result. wxID_OK tells a caller that named its own page to apply those settings.
    OptionsDlg dialog(parent, pageName, PageAppliesAtOnce(pageName));
    return dialog.ShowModal();
}
