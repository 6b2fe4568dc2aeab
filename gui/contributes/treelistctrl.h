#pragma once

// A tree with several columns under a resizable header: each row holds a text per
// column, the main column draws the tree. The control owns the header and the
// item area (as child windows) and forwards the item operations to the item area.
// Item events arrive as wxTreeEvent, column events as wxListEvent, both with the
// control's id and the control as object. Lives in namespace treelist because
// wxWidgets has a class of the same name. GUI thread.

#include "treelistcolumninfo.h"
#include "treelistheaderwindow.h"
#include "treelistmainwindow.h"

#include <wx/control.h>

namespace treelist {

class wxTreeListCtrl : public wxControl {
public:
    wxTreeListCtrl() = default;
    wxTreeListCtrl(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl") {
        Create(parent, id, pos, size, style, validator, name);
    }
    bool Create(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl");

    void AddColumn(const wxString& text, int width = 100, int alignment = 0, int image = -1, bool shown = true,
                   bool editable = false) {
        AddColumn(wxTreeListColumnInfo(text, width, alignment, image, shown, editable));
    }
    void AddColumn(const wxTreeListColumnInfo& column);
    void InsertColumn(int before, const wxString& text, int width = 100, int alignment = 0, int image = -1,
                      bool shown = true, bool editable = false) {
        InsertColumn(before, wxTreeListColumnInfo(text, width, alignment, image, shown, editable));
    }
    void InsertColumn(int before, const wxTreeListColumnInfo& column);
    int GetColumnCount() const { return m_header_win->GetColumnCount(); }
    int GetColumnWidth(int column) const { return m_header_win->GetColumnWidth(column); }
    void SetColumnWidth(int column, int width) { m_header_win->SetColumnWidth(column, width); }

    wxTreeItemId AddRoot(const wxString& text, int image = -1, int selectedImage = -1,
                         wxTreeItemData* data = nullptr) {
        return m_main_win->AddRoot(text, image, selectedImage, data);
    }
    wxTreeItemId AppendItem(const wxTreeItemId& parent, const wxString& text, int image = -1,
                            int selectedImage = -1, wxTreeItemData* data = nullptr) {
        return m_main_win->AppendItem(parent, text, image, selectedImage, data);
    }
    void SetItemText(const wxTreeItemId& item, int column, const wxString& text) {
        m_main_win->SetItemText(item, column, text);
    }
    wxString GetItemText(const wxTreeItemId& item, int column) const { return m_main_win->GetItemText(item, column); }
    wxString GetItemText(const wxTreeItemId& item) const { return m_main_win->GetItemText(item); }
    void SetItemBold(const wxTreeItemId& item, bool bold = true) { m_main_win->SetItemBold(item, bold); }
    void SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour) {
        m_main_win->SetItemBackgroundColour(item, colour);
    }
    void ExpandAll(const wxTreeItemId& item) { m_main_win->ExpandAll(item); }
    void SetLineSpacing(unsigned spacing) { m_main_win->SetLineSpacing(spacing); }

    wxTreeListHeaderWindow* GetHeaderWindow() const { return m_header_win; }
    wxTreeListMainWindow* GetMainWindow() const { return m_main_win; }
    int GetHeaderHeight() const { return m_headerHeight; }

    // The cell text of a wxTR_VIRTUAL control; asked with the item's client data.
    virtual wxString OnGetItemText(wxTreeItemData* item, long column) const;
    // Sort order of two items: their main-column texts compared case-sensitively.
    virtual int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2);

    long GetWindowStyleFlag() const override;
    void SetFocus() override;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

protected:
    wxSize DoGetBestSize() const override { return wxSize(200, 200); }

private:
    void CalculateAndSetHeaderHeight();
    void DoHeaderLayout();
    void OnSize(wxSizeEvent& event);

    wxTreeListHeaderWindow* m_header_win = nullptr;
    wxTreeListMainWindow* m_main_win = nullptr;
    int m_headerHeight = 0;

    wxDECLARE_DYNAMIC_CLASS(wxTreeListCtrl);
};

}  // namespace treelist
