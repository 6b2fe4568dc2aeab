/*
 * Turns a decoded packet into tree items by walking the node tree depth first, and carries each
 * item's open or closed state over to later fills. Fill builds the items through AddNode, which
 * opens those whose id is flagged in m_expanded; expand and collapse events come back through
 * Remember, which updates that flag and a layer's label. Items hold bare pointers into m_root, so
 * the items must be deleted before the root is replaced or freed. Byte lookup and the copy
 * commands walk the finished items through the control's own child iteration.
 */
#include "gui/packet/DetailTreeCtrl.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/menu.h>

#include "basekit/HeaderFieldInfo.h"
#include "basekit/ProtocolTree.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/ListExport.h"
#include "gui/packet/PacketCommandIds.h"

namespace {

// The Ctrl+C accelerator and the menu entry share this id, so both arrive in OnCopy.
constexpr int ID_TREE_COPY = wxID_COPY;

// The decode node of one item; the node belongs to the tree's root.
class DecodeNodeItem : public wxTreeItemData {
public:
    explicit DecodeNodeItem(ProtocolTree* node) : m_node(node) {}
    ProtocolTree* GetNode() const { return m_node; }

private:
    // The control deletes this object together with its item; the bare pointer leaves the node
    // untouched by that.
    ProtocolTree* m_node;
};

// A node's value in its display form (gui/base/SharedHelpers.h): one that names a
// host by the name display, a URL by the URL display, any other as prose.
wxString ValueText(const ProtocolTree& node) {
    return node.ValueNamesHost() ? NameToWxString(node.GetValue())
           : node.ValueIsUrl()   ? UrlToWxString(node.GetValue())
                                 : ProseToWxString(node.GetValue());
}

}  // namespace

// Every id starts as collapsed; the flags live as long as the control, and neither Fill nor Clear
// resets them.
DetailTreeCtrl::DetailTreeCtrl(wxWindow* parent, wxWindowID id, uint32_t subTreeCount)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_THEME),
      m_expanded(subTreeCount, false) {
    SetFont(wxFont(parent->GetFont().GetPointSize(), wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL,
                   wxFONTWEIGHT_NORMAL, false));
    auto* images = new wxImageList(16, 16, true, 5);
    BitmapCache* bitmaps = BitmapCache::Instance();
    // Add returns the image's index, which AddNode later passes to AppendItem, so the order of
    // these calls is free.
    m_imageProtocol = images->Add(*bitmaps->GetBitmap("protocol.png"));
    m_imageSub = images->Add(*bitmaps->GetBitmap("node_sub.png"));
    m_imageCard = images->Add(*bitmaps->GetBitmap("node_card.png"));
    m_imageHost = images->Add(*bitmaps->GetBitmap("node_host.png"));
    m_imageError = images->Add(*bitmaps->GetBitmap("error.png"));
    // AssignImageList hands the list to the control, which deletes it; SetImageList would leave it
    // to the caller.
    AssignImageList(images);
    wxAcceleratorEntry copy(wxACCEL_CTRL, 'C', ID_TREE_COPY);
    SetAcceleratorTable(wxAcceleratorTable(1, &copy));

    Bind(wxEVT_TREE_ITEM_EXPANDED, &DetailTreeCtrl::OnExpanded, this);
    Bind(wxEVT_TREE_ITEM_COLLAPSED, &DetailTreeCtrl::OnCollapsed, this);
    Bind(wxEVT_TREE_ITEM_MENU, &DetailTreeCtrl::OnMenu, this);
    Bind(wxEVT_MENU, &DetailTreeCtrl::OnCopy, this, ID_TREE_COPY);
    Bind(wxEVT_MENU, &DetailTreeCtrl::OnCopyTree, this, ID_TREE_COPY_TREE);
    Bind(wxEVT_MENU, &DetailTreeCtrl::OnCollapseAll, this, ID_TREE_COLLAPSE_ALL);
    Bind(wxEVT_MENU, &DetailTreeCtrl::OnExpandAll, this, ID_TREE_EXPAND_ALL);
    // The popup's entries are plain commands: enabled, never checked.
    Bind(
        wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, ID_TREE_COPY_TREE,
        ID_TREE_EXPAND_ALL);
}

// Members are destroyed before the wxTreeCtrl base, so without this call the items would outlive
// m_root and point at freed nodes.
DetailTreeCtrl::~DetailTreeCtrl() {
    // The items point into the root: they go first.
    DeleteAllItems();
}

wxString DetailTreeCtrl::ItemText(const ProtocolTree& node, bool withValue) {
    wxString text =
        ProseToWxString(withValue && node.GetType() == FT_PROTOCOL ? node.GetAbbrev() : node.GetName());
    if (withValue && !node.GetValue().empty()) {
        text += ":";
        // The colon counts towards the width: "Source:" has 7 characters and gets 16 spaces. A
        // text already 23 or longer gets none, and its value follows the colon directly.
        if (text.length() < kNameWidth) {
            text.append(kNameWidth - text.length(), ' ');
        }
        text += ValueText(node);
    }
    return text;
}

// A null root is allowed and leaves only the hidden root item.
void DetailTreeCtrl::Fill(std::unique_ptr<ProtocolTree> root) {
    Freeze();
    // The old items go while the old root is still alive; the assignment below frees their nodes.
    DeleteAllItems();
    m_root = std::move(root);
    const wxTreeItemId top = AddRoot("Protocols");
    if (m_root) {
        for (ProtocolTree* node = m_root->GetFirstChild(); node != nullptr; node = node->GetNextChild()) {
            AddNode(top, node);
        }
    }
    Thaw();
}

void DetailTreeCtrl::Clear() {
    DeleteAllItems();
    m_root.reset();
}

void DetailTreeCtrl::AddNode(const wxTreeItemId& parent, ProtocolTree* node) {
    const int type = node->GetType();
    // The default icon tells nodes with children from leaves; the types tested below override it
    // either way.
    int image = node->GetFirstChild() != nullptr ? m_imageProtocol : m_imageSub;
    if (type == FT_TEXT) {
        image = m_imageError;
    } else if (type == FT_ETHER) {
        image = m_imageCard;
    } else if (type == FT_IPv4 || type == FT_IPv6) {
        image = m_imageHost;
    }
    const wxTreeItemId item = AppendItem(parent, ItemText(*node, true), image, image, new DecodeNodeItem(node));
    if (type == FT_PROTOCOL) {
        SetItemBold(item);
        SetItemTextColour(item, wxColour(0, 0, 192));
    } else if (type == FT_TEXT) {
        SetItemBold(item);
        SetItemBackgroundColour(item, wxColour(255, 92, 92));
    } else {
        // A field that covers packet bytes is red, one of length 0 green; SearchOffset can't find
        // the latter.
        SetItemTextColour(item, node->length != 0 ? wxColour(192, 0, 0) : wxColour(0, 128, 0));
    }
    for (ProtocolTree* child = node->GetFirstChild(); child != nullptr; child = child->GetNextChild()) {
        AddNode(item, child);
    }
    // The children have to exist by now, since an item without any can't be expanded. Expanding
    // raises the expanded event, so OnExpanded also switches a layer to its open label.
    if (IsRemembered(node->id)) {
        Expand(item);
    }
}

bool DetailTreeCtrl::IsRemembered(int id) const {
    return id >= 0 && size_t(id) < m_expanded.size() && m_expanded[size_t(id)];
}

ProtocolTree* DetailTreeCtrl::GetNode(const wxTreeItemId& item) const {
    if (!item.IsOk()) {
        return nullptr;
    }
    // The hidden root was added without item data, so the cast yields null for it.
    auto* data = dynamic_cast<DecodeNodeItem*>(GetItemData(item));
    return data != nullptr ? data->GetNode() : nullptr;
}

void DetailTreeCtrl::Remember(const wxTreeItemId& item, bool expanded) {
    ProtocolTree* node = GetNode(item);
    if (node == nullptr) {
        return;
    }
    // Ids outside the memory are not remembered.
    if (node->id >= 0 && size_t(node->id) < m_expanded.size()) {
        // The flag belongs to the id, not the item: where several nodes share an id, the last one
        // toggled decides for all of them at the next Fill.
        m_expanded[size_t(node->id)] = expanded;
    }
    // An open layer shows its name, a closed one its one-line summary.
    if (node->GetType() == FT_PROTOCOL) {
        SetItemText(item, ItemText(*node, !expanded));
    }
}

void DetailTreeCtrl::OnExpanded(wxTreeEvent& event) {
    Remember(event.GetItem(), true);
}

void DetailTreeCtrl::OnCollapsed(wxTreeEvent& event) {
    Remember(event.GetItem(), false);
}

ProtocolTree* DetailTreeCtrl::SelectByOffset(uint32_t offset) {
    // Before the first Fill and after Clear there is no root item to iterate from.
    if (GetCount() == 0) {
        return nullptr;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(GetRootItem(), cookie); item.IsOk();
         item = GetNextChild(GetRootItem(), cookie)) {
        if (ProtocolTree* found = SearchOffset(item, offset)) {
            return found;
        }
    }
    return nullptr;
}

ProtocolTree* DetailTreeCtrl::SearchOffset(const wxTreeItemId& item, uint32_t offset) {
    ProtocolTree* node = GetNode(item);
    // With offset 14 and length 20 a node covers bytes 14 to 33: for 34 the difference is 20 and
    // it is rejected. Testing the lower bound first keeps the subtraction from going below zero. A
    // rejected node takes its whole subtree with it, even if a child would cover the byte.
    if (node == nullptr || node->length == 0 || offset < node->offset || offset - node->offset >= node->length) {
        return nullptr;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        if (ProtocolTree* found = SearchOffset(child, offset)) {
            return found;
        }
    }
    // Reached only when no child covers the byte, so just the deepest match is selected and its
    // ancestors return without selecting themselves.
    SelectItem(item);
    return node;
}

wxString DetailTreeCtrl::GetCopyText() const {
    const wxTreeItemId item = GetSelection();
    return item.IsOk() ? CopyCell(GetItemText(item)) : wxString();
}

void DetailTreeCtrl::AppendBranch(const wxTreeItemId& item, int depth, wxString& text) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
        // The line break precedes each line, so the copied text has none at its end. Collapsed
        // children are included too, one tab per level below the selected item.
        text += "\r\n";
        text.append(size_t(depth), '\t');
        text += CopyCell(GetItemText(child));
        AppendBranch(child, depth + 1, text);
    }
}

wxString DetailTreeCtrl::GetCopyTreeText() const {
    const wxTreeItemId item = GetSelection();
    if (!item.IsOk()) {
        return wxString();
    }
    // Labels are copied as currently displayed, so an open layer gives its name and a closed one
    // its summary.
    wxString text = CopyCell(GetItemText(item));
    AppendBranch(item, 1, text);
    return text;
}

void DetailTreeCtrl::OnMenu(wxTreeEvent& event) {
    // Built at the first use and kept for later ones.
    if (!m_menu) {
        m_menu = std::make_unique<wxMenu>();
        m_menu->Append(ID_TREE_COPY, _("&Copy\tCtrl+C"));
        m_menu->Append(ID_TREE_COPY_TREE, _("Copy &Tree"));
        m_menu->AppendSeparator();
        m_menu->Append(ID_TREE_COLLAPSE_ALL, _("C&ollapse All"));
        m_menu->Append(ID_TREE_EXPAND_ALL, _("E&xpand All"));
    }
    PopupMenu(m_menu.get(), event.GetPoint());
    event.Skip();
}

void DetailTreeCtrl::OnCopy(wxCommandEvent&) {
    const wxString text = GetCopyText();
    if (!text.empty()) {
        PutOnClipboard(text);
    }
}

void DetailTreeCtrl::OnCopyTree(wxCommandEvent&) {
    const wxString text = GetCopyTreeText();
    if (!text.empty()) {
        PutOnClipboard(text);
    }
}

void DetailTreeCtrl::OnCollapseAll(wxCommandEvent&) {
    if (GetCount() == 0) {
        return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(GetRootItem(), cookie); item.IsOk();
         item = GetNextChild(GetRootItem(), cookie)) {
        // Only the top layers are closed, as the root is hidden; items nested in them keep their
        // own state and flags.
        Collapse(item);
    }
}

void DetailTreeCtrl::OnExpandAll(wxCommandEvent&) {
    if (GetCount() > 0) {
        // Each item that opens passes through OnExpanded, so later packets open the same ids.
        ExpandAll();
    }
}
