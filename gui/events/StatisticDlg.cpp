/*
 * Lets the user choose a statistic from a tree and keeps the choice in m_result. BuildTree fills
 * m_nodes and m_items in the same order, so one index names both a node and its tree item;
 * searching goes from the selected item to its index, through the nodes, and back to an item.
 * Selection changes copy the statistic attached to the item into m_result and switch the OK
 * button, while a double click on a statistic also closes the dialog.
 */
#include "gui/events/StatisticDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gui/base/BitmapCache.h"
#include "gui/base/ObjectTreeItem.h"
#include "gui/contributes/tooltips.h"
#include "gui/events/StatisticTree.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/TreeCtrlEx.h"

namespace {

using StatisticItem = ObjectTreeItem<PersistentID, 1>;

// Positions in the tree's image list; they must follow the order in which BuildTree adds the
// pictures.
enum { IMAGE_LAYER, IMAGE_MODULE, IMAGE_STATISTIC };

}  // namespace

StatisticDlg::StatisticDlg(wxWindow* parent, const wxString& title, IRegisterMgr* registry,
                           const PersistentID* initial)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(300, 480),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_registry(registry) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    // Only a request so far: BuildTree looks it up and empties m_result again if the tree does not
    // hold it.
    if (initial != nullptr) {
        m_result = *initial;
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_tree = new TreeCtrlEx(this, ID_TREE, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_THEME);
    top->Add(m_tree, 1, wxEXPAND | wxALL, 5);

    auto* find = new wxBoxSizer(wxHORIZONTAL);
    find->Add(new wxStaticText(this, wxID_ANY, wxString(_("Find")) + ":"), 0,
              wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_search = new wxTextCtrl(this, wxID_ANY);
    find->Add(m_search, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    auto* next =
        new wxBitmapButton(this, ID_FIND_NEXT, *BitmapCache::Instance()->GetBitmap("search_next.png"));
    SetTooltip(next, _("Find Next"));
    find->Add(next, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(find, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    top->Add(MakeOkCancelHelp(this), 0, wxEXPAND);
    SetSizer(top);

    // Runs before the selection handler is bound, so the selections made while building do not
    // reach OnSelChanged. That is why the state of OK is set by hand further down.
    BuildTree();

    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &StatisticDlg::OnSelChanged, this);
    m_tree->Bind(wxEVT_TREEEX_ITEM_DCLICK, &StatisticDlg::OnItemDClick, this);
    Bind(wxEVT_BUTTON, &StatisticDlg::OnFindNext, this, ID_FIND_NEXT);
    Bind(wxEVT_BUTTON, &StatisticDlg::OnHelp, this, wxID_HELP);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_search->IsEmpty()); },
        ID_FIND_NEXT);
    // Enter in the search field searches instead of closing the dialog.
    m_search->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Returning without Skip ends the handling of the key here, so the default button never
        // sees it. Other keys are passed on to the field.
        if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
            FindNext();
            return;
        }
        event.Skip();
    });

    Layout();
    FindWindow(wxID_OK)->Enable(!m_result.mod.empty());
    // The default width is a minimum: the longest statistic name is shown whole.
    const int width = TreeWidthNeeded() + 2 * 5;
    // The dialog is only ever widened: a tree needing 410 gives 420 with its two borders of 5 and
    // replaces 300, while one needing 260 leaves the width alone. The height is kept.
    if (width > GetSize().x) {
        SetSize(width, GetSize().y);
        Layout();
    }
    CentreWhenFirstShown(this);
}

// Walks all items with a stack of its own, collapsed ones included, and keeps the widest row. A
// statistic is at depth 2, so with an indent of 16 and a text of 200 its row takes 3 * 16 + 28 +
// 200 = 276, and the result is 300.
int StatisticDlg::TreeWidthNeeded() const {
    // The picture with its gaps, the tree's frame and its scroll bar.
    constexpr int kPictureAndGaps = 16 + 12;
    constexpr int kScrollBarAndFrame = 24;
    // A copy, so the tree keeps its normal font. Layers and modules are drawn bold and have to be
    // measured that way, or their width would come out too small.
    wxFont bold = m_tree->GetFont();
    bold.MakeBold();
    int widest = 0;
    std::vector<std::pair<wxTreeItemId, int>> pending{{m_tree->GetRootItem(), 0}};
    while (!pending.empty()) {
        const auto [parent, depth] = pending.back();
        pending.pop_back();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = m_tree->GetFirstChild(parent, cookie); item.IsOk();
             item = m_tree->GetNextChild(parent, cookie)) {
            int text = 0;
            m_tree->GetTextExtent(m_tree->GetItemText(item), &text, nullptr, nullptr, nullptr,
                                  m_tree->IsBold(item) ? &bold : nullptr);
            // The root is hidden, its children stand at the first indent.
            widest = std::max(widest, (depth + 1) * int(m_tree->GetIndent()) + kPictureAndGaps + text);
            pending.emplace_back(item, depth + 1);
        }
    }
    return widest + kScrollBarAndFrame;
}

StatisticDlg::~StatisticDlg() = default;

// The stretch spacer pushes the buttons to the right. They are children of dialog, which is how
// FindWindow(wxID_OK) finds the button later; the returned sizer still has to be added to the
// caller's layout.
wxSizer* MakeOkCancelHelp(wxWindow* dialog) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(dialog, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    buttons->Add(new wxButton(dialog, wxID_HELP, _("&Help")), 0, wxALL, 5);
    return buttons;
}

void StatisticDlg::BuildTree() {
    auto* images = new wxImageList(16, 16, true, 3);
    for (const char* name : {"layer_16.png", "tags.png", "numbers.png"}) {
        images->Add(*BitmapCache::Instance()->GetBitmap(name));
    }
    // AssignImageList, unlike SetImageList, gives the list to the tree, which deletes it.
    m_tree->AssignImageList(images);

    m_nodes = std::make_unique<StatisticTree>(m_registry);
    const wxTreeItemId root = m_tree->AddRoot("Statistics");
    for (const StatisticTree::Node& node : m_nodes->Nodes()) {
        // Nodes come parent first, so m_items already holds the parent's item when a child is
        // added.
        const wxTreeItemId parent = node.parent >= 0 ? m_items[node.parent] : root;
        wxTreeItemId item;
        switch (node.kind) {
            case StatisticTree::NODE_LAYER:
                item = m_tree->AppendItem(parent, node.text, IMAGE_LAYER, IMAGE_LAYER);
                break;
            case StatisticTree::NODE_MODULE:
                item = m_tree->AppendItem(parent, node.text, IMAGE_MODULE, IMAGE_MODULE);
                break;
            case StatisticTree::NODE_STATISTIC:
                // Only statistics get item data, which the tree owns. StatisticOf relies on this
                // to tell them from layers and modules.
                item = m_tree->AppendItem(parent, node.text, IMAGE_STATISTIC, IMAGE_STATISTIC,
                                          new StatisticItem(node.pid));
                break;
        }
        if (node.kind != StatisticTree::NODE_STATISTIC) {
            m_tree->SetItemBold(item);
        }
        m_items.push_back(item);
    }
    // A second pass, because an item has its children only once the loop above is done.
    for (const wxTreeItemId& item : m_items) {
        if (m_tree->ItemHasChildren(item)) {
            m_tree->Expand(item);
        }
    }
    // Index 0 exists even with a null registry, since the tree always starts with its layers.
    m_tree->SelectItem(m_items[0]);  // the application layer
    const int initial = m_result.mod.empty() ? -1 : m_nodes->Find(m_result);
    if (initial >= 0) {
        m_tree->SelectItem(m_items[initial]);
        m_tree->EnsureVisible(m_items[initial]);
    } else {
        m_result = PersistentID();
    }
}

// A linear search. An invalid item skips the loop and gives -1, which makes a following search
// start at the top.
int StatisticDlg::NodeOf(const wxTreeItemId& item) const {
    for (size_t i = 0; item.IsOk() && i < m_items.size(); ++i) {
        if (m_items[i] == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The pointer leads into the item's own data and is valid only as long as the item; the callers
// copy the value at once.
const PersistentID* StatisticDlg::StatisticOf(const wxTreeItemId& item) const {
    const auto* data = item.IsOk() ? dynamic_cast<StatisticItem*>(m_tree->GetItemData(item)) : nullptr;
    return data != nullptr ? &data->GetObject() : nullptr;
}

// Choosing a layer or module disables OK but leaves m_result as it was, so the button's state
// tells whether the current selection is a statistic.
void StatisticDlg::OnSelChanged(wxTreeEvent& event) {
    if (const PersistentID* pid = StatisticOf(event.GetItem())) {
        m_result = *pid;
        FindWindow(wxID_OK)->Enable(true);
    } else {
        FindWindow(wxID_OK)->Enable(false);
    }
}

// Takes the statistic from the clicked item itself and so does not depend on an earlier selection
// event. On a layer or module the event is passed on for the tree's usual handling.
void StatisticDlg::OnItemDClick(wxTreeEvent& event) {
    if (const PersistentID* pid = StatisticOf(event.GetItem())) {
        m_result = *pid;
        EndModal(wxID_OK);
        return;
    }
    event.Skip();
}

void StatisticDlg::FindNext() {
    // Needed besides the disabled button, because Enter in the field comes here directly.
    if (m_search->IsEmpty()) {
        return;
    }
    const int found = m_nodes->FindNext(NodeOf(m_tree->GetSelection()), m_search->GetValue());
    if (found < 0) {
        ShowMessageBox(this, StatisticNotFoundText(m_search->GetValue()), "Tarvine",
                       wxOK | wxICON_INFORMATION);
        return;
    }
    // Moving the selection makes the next call continue behind this match: a hit at node 9 lets
    // the next search begin at node 10. The hit may be a layer or module, and then OnSelChanged
    // disables OK.
    m_tree->SelectItem(m_items[found]);
    m_tree->EnsureVisible(m_items[found]);
}

void StatisticDlg::OnFindNext(wxCommandEvent&) {
    FindNext();
}

void StatisticDlg::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "statistic_picker.html");
}
