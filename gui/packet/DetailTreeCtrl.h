#pragma once

// The decode tree of the packet pane: one top-level item per protocol layer of the
// shown packet, its fields below, each "name:" padded to 23 characters and its
// value, in a fixed-pitch font, with icons and colours by node kind. The tree
// remembers per node id whether the user last expanded or collapsed it, so the
// next packet opens the same way, and finds the deepest node covering a byte.
//
// The decode nodes come from one ProtocolTree root, whose pool owns them all: the
// tree keeps that root while it shows its nodes, and its items point into it.
// GUI thread only.

#include <wx/treectrl.h>

#include <cstdint>
#include <memory>
#include <vector>

class ProtocolTree;
class wxMenu;

class DetailTreeCtrl : public wxTreeCtrl {
public:
    // The width "name:" is padded to before the value.
    static constexpr size_t kNameWidth = 23;

    // subTreeCount: the number of node ids the dissection library hands out.
    DetailTreeCtrl(wxWindow* parent, wxWindowID id, uint32_t subTreeCount);
    ~DetailTreeCtrl() override;

    // Shows the decode under root (the root item itself is hidden) and keeps root.
    void Fill(std::unique_ptr<ProtocolTree> root);
    // Removes every item and frees the decode.
    void Clear();
    // Selects the deepest item covering offset and returns its node; null when
    // none covers it.
    ProtocolTree* SelectByOffset(uint32_t offset);
    // The node of an item; null for the hidden root or no item.
    ProtocolTree* GetNode(const wxTreeItemId& item) const;

    // Texts of the context menu commands; each item text as the clipboard takes
    // it (CopyCell).
    wxString GetCopyText() const;
    wxString GetCopyTreeText() const;
    bool IsRemembered(int id) const;

    // The label of node: with the value ("abbrev:" for a layer, "name:" else,
    // padded to kNameWidth, then the value) or the name alone.
    static wxString ItemText(const ProtocolTree& node, bool withValue);

private:
    void AddNode(const wxTreeItemId& parent, ProtocolTree* node);
    ProtocolTree* SearchOffset(const wxTreeItemId& item, uint32_t offset);
    void AppendBranch(const wxTreeItemId& item, int depth, wxString& text) const;
    void Remember(const wxTreeItemId& item, bool expanded);

    void OnExpanded(wxTreeEvent& event);
    void OnCollapsed(wxTreeEvent& event);
    void OnMenu(wxTreeEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCopyTree(wxCommandEvent& event);
    void OnCollapseAll(wxCommandEvent& event);
    void OnExpandAll(wxCommandEvent& event);

    std::vector<bool> m_expanded;  // by node id
    std::unique_ptr<ProtocolTree> m_root;
    std::unique_ptr<wxMenu> m_menu;
    int m_imageProtocol = -1;
    int m_imageSub = -1;
    int m_imageCard = -1;
    int m_imageHost = -1;
    int m_imageError = -1;
};
