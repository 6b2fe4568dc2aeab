/*
 * Shows the adapters in a tree and keeps the public result members in step with what the user
 * picks. The constructor creates the controls first and fills the tree second, because filling it
 * needs the tree, the property list and the OK button. Each adapter item carries its record as
 * item data; selection and double-click both fetch it through ItemAdapter and copy it to
 * m_adapter. The check box reaches m_promiscuous through its validator, which runs when the dialog
 * is confirmed. The OK button has no handler here: wxDialog's own validates, transfers and closes.
 */
#include "gui/shell/AdapterDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <cinttypes>

#include "gui/base/BitmapCache.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/ListCtrlEx.h"
#include "gui/kit/TreeCtrlEx.h"
#include "gui/base/ObjectTreeItem.h"
#include "gui/shell/ShellCommandIds.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

constexpr int ID_TREE = ID_ADAPTER_TREE;
constexpr int ID_PROMISCUOUS = ID_ADAPTER_PROMISCUOUS;

using AdapterItem = ObjectTreeItem<AdapterInfo, 1>;

// Indexes into the tree's image list; their order must match the order in which FillTree adds the
// pictures.
enum { IMAGE_LOOPBACK, IMAGE_COMPUTER, IMAGE_ADAPTER };

}  // namespace

wxBEGIN_EVENT_TABLE(AdapterDlg, wxDialog)
    EVT_TREE_SEL_CHANGED(ID_TREE, AdapterDlg::OnSelChanged)
    wx__DECLARE_EVT1(wxEVT_TREEEX_ITEM_DCLICK, ID_TREE, wxTreeEventHandler(AdapterDlg::OnItemDClick))
    EVT_BUTTON(wxID_HELP, AdapterDlg::OnHelp)
wxEND_EVENT_TABLE()

AdapterDlg::AdapterDlg(wxWindow* parent, const std::vector<AdapterInfo>& adapters, const wxString& title,
                       const std::string& selectedName, bool promiscuous)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_promiscuous(promiscuous) {
    // The font is set before any control exists: child windows take their parent's font when they
    // are created, and CreateControls derives its row heights from it.
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    } else if (IGeneralConfig* general = GetGeneralConfig()) {
        SetFont(general->GetFont());
    }
    wxIcon icon;
    icon.CopyFromBitmap(*BitmapCache::Instance()->GetBitmap("appicon.png"));
    SetIcon(icon);
    CreateControls();
    FillTree(adapters, selectedName);
    FitDialogToContents(this, wxSize(480, 0));
    // The selection was scrolled into view while the tree had no height yet, which
    // leaves the top row scrolled partly away: once on screen, with the tree at its
    // size, the list starts at its top again with the selection in view.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) {
            // Deferred until the pending events are handled, so that the tree has its final size
            // when it is scrolled.
            CallAfter([this] {
                wxTreeItemIdValue cookie;
                const wxTreeItemId first = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
                if (first.IsOk()) {
                    m_tree->ScrollTo(first);
                }
                // Done after the scroll to the top, so the selection wins when the first row and
                // the selected row do not both fit.
                if (m_tree->GetSelection().IsOk()) {
                    m_tree->EnsureVisible(m_tree->GetSelection());
                }
            });
        }
    });
}

// FillTree compares this name with selectedName, so a caller that stores the name gets the
// loopback item selected again next time. Fields not set here keep AdapterInfo's defaults.
AdapterInfo AdapterDlg::LoopbackAdapter() {
    AdapterInfo loopback;
    loopback.name = "Loopback adapter";
    loopback.description = "Tarvine loopback adapter";
    loopback.type = AdapterInfo::LOOPBACK;
    return loopback;
}

void AdapterDlg::CreateControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, wxString(_("Please select an adapter")) + ":"), 0, wxALL, 5);

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3DSASH | wxSP_3DBORDER, "splitter");
    // This replaces the style given to the constructor instead of adding to it.
    splitter->SetWindowStyleFlag(wxSP_LIVE_UPDATE | wxCLIP_CHILDREN);
    splitter->SetMinimumPaneSize(50);
    // The upper pane takes 70 percent of a height change: of 100 added pixels the tree gets 70 and
    // the list 30.
    splitter->SetSashGravity(0.7);
    m_tree = new TreeCtrlEx(splitter, ID_TREE, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxBORDER_THEME);
    m_properties = new wxListCtrl(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME);
    KeepHeaderOverRows(m_properties);
    ShowCutCellsAsTooltips(m_properties);
    m_properties->InsertColumn(0, _("Property"), wxLIST_FORMAT_LEFT, 150);
    m_properties->InsertColumn(1, _("Value"), wxLIST_FORMAT_LEFT, 280);
    // An empty 1-pixel image list: the rows keep the height they would have with
    // icons, and show none.
    m_properties->AssignImageList(new wxImageList(1, 16, true, 0), wxIMAGE_LIST_SMALL);
    // The sash leaves the list room for its header and the five rows of a network
    // adapter: at the toolkit's default (half) the last row would be cut off.
    // The tree gets room for eight adapters (16-pixel pictures) above it.
    const int rowHeight = m_properties->GetCharHeight() + 8;
    // With a character height of 15 a row is 23 pixels, which makes the list 6 * 23 + 12 = 150 and
    // the tree 8 * 23 + 8 = 192 pixels high.
    const int listHeight = 6 * rowHeight + 12;
    const int treeHeight = 8 * std::max(rowHeight, 22) + 8;
    splitter->SetMinSize(wxSize(460, treeHeight + listHeight + splitter->GetSashSize()));
    // A negative position counts from the bottom edge, so the lower pane starts with listHeight
    // pixels.
    splitter->SplitHorizontally(m_tree, m_properties, -listHeight);
    // The split is made before the splitter has its size, and the dialog grows
    // after it is shown (the tree taking most of the growth): each new size gives
    // the list its rows back, after the splitter has applied its own gravity.
    splitter->Bind(wxEVT_SIZE, [splitter, listHeight](wxSizeEvent& event) {
        // Without Skip the splitter's own size handling would not run.
        event.Skip();
        splitter->CallAfter([splitter, listHeight] {
            const int treeRoom = splitter->GetClientSize().y - splitter->GetSashSize() - listHeight;
            // The sash only ever moves up here. With 400 pixels of client height, a 5-pixel sash
            // and a 150-pixel list, treeRoom is 245: a sash at 300 goes to 245, while one at 200
            // stays, so a list the user has enlarged keeps its size. If the tree would get less
            // than the minimum pane size, nothing is moved.
            if (treeRoom >= splitter->GetMinimumPaneSize() && splitter->GetSashPosition() > treeRoom) {
                splitter->SetSashPosition(treeRoom);
            }
        });
    });
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 5);

    // The validator holds the address of m_promiscuous. It sets the box from the member when the
    // dialog is initialised and writes it back in TransferDataFromWindow, so after Cancel the
    // member keeps its start value.
    auto* check = new wxCheckBox(this, ID_PROMISCUOUS, _("Capture packets in promiscuous mode"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxGenericValidator(&m_promiscuous));
    sizer->Add(check, 0, wxALL, 5);

    sizer->Add(CreateButtonRow(this), 0, wxEXPAND);
    SetSizer(sizer);
}

// Must run after CreateControls, as it uses the tree and looks up the OK button by its id.
void AdapterDlg::FillTree(const std::vector<AdapterInfo>& adapters, const std::string& selectedName) {
    auto* images = new wxImageList(16, 16, true, 3);
    for (const char* name : {"loopback.png", "computer.png", "node_card.png"}) {
        images->Add(*BitmapCache::Instance()->GetBitmap(name));
    }
    // AssignImageList, unlike SetImageList, hands the list over to the tree, which deletes it.
    m_tree->AssignImageList(images);

    const wxTreeItemId root = m_tree->AddRoot("Adapters");
    // The group item gets no item data, which is how ItemAdapter tells it from an adapter.
    const wxTreeItemId group = m_tree->AppendItem(root, _("Local connection adapters"), IMAGE_COMPUTER);
    wxTreeItemId selected;
    for (const AdapterInfo& adapter : adapters) {
        // The tree owns the item data and deletes it together with the item.
        const wxTreeItemId item = m_tree->AppendItem(group, ProseToWxString(adapter.description), IMAGE_ADAPTER,
                                                     IMAGE_ADAPTER, new AdapterItem(adapter));
        // If several adapters share the name, the first one is selected.
        if (adapter.name == selectedName && !selected.IsOk()) {
            selected = item;
        }
    }
    m_tree->Expand(group);
    const AdapterInfo loopback = LoopbackAdapter();
    const wxTreeItemId loopbackItem = m_tree->AppendItem(root, ProseToWxString(loopback.description), IMAGE_LOOPBACK,
                                                         IMAGE_LOOPBACK, new AdapterItem(loopback));
    // Checked last, so the loopback item wins over an enumerated adapter of the same name.
    if (selectedName == loopback.name) {
        selected = loopbackItem;
    }
    // OK stays disabled until an adapter is selected: an OK without one would hand
    // the caller an adapter with no name.
    FindWindow(wxID_OK)->Enable(false);
    if (selected.IsOk()) {
        m_tree->SelectItem(selected);
        // Selecting in code does not notify on every toolkit.
        if (const AdapterInfo* adapter = ItemAdapter(selected)) {
            m_adapter = *adapter;
            ShowProperties(*adapter);
            FindWindow(wxID_OK)->Enable(true);
        }
    }
}

// The pointer is obtained through the item's data, so it must not be kept beyond the item's life;
// the callers copy the record at once.
const AdapterInfo* AdapterDlg::ItemAdapter(const wxTreeItemId& item) const {
    if (!item.IsOk()) {
        return nullptr;
    }
    auto* data = dynamic_cast<AdapterItem*>(m_tree->GetItemData(item));
    return data != nullptr ? &data->GetObject() : nullptr;
}

// Rebuilds the list from nothing and adds rows just for what the record holds, five at most, the
// number CreateControls reserves height for. Freeze and Thaw keep the intermediate states off the
// screen.
void AdapterDlg::ShowProperties(const AdapterInfo& adapter) {
    m_properties->Freeze();
    m_properties->DeleteAllItems();
    auto addRow = [this](const wxString& label, const wxString& value) {
        // Inserting at the current count appends the row; the returned index is then used to fill
        // the second column.
        const long row = m_properties->InsertItem(m_properties->GetItemCount(), label);
        m_properties->SetItem(row, 1, value);
    };
    if (adapter.macAddress.kind != Address::NONE) {
        addRow(_("MAC Address"), FormatAddress(adapter.macAddress));
    }
    if (adapter.ipAddress.kind != Address::NONE) {
        wxString text = FormatAddress(adapter.ipAddress);
        if (adapter.netmask.kind != Address::NONE) {
            text += "/" + FormatAddress(adapter.netmask);
        }
        addRow(_("IP Address"), text);
    }
    // The speed decides for all three link rows: with a speed of 0 the status and the frame size
    // are left out too.
    if (adapter.linkSpeed != 0) {
        addRow(_("Link Speed"), FormatLinkSpeed(adapter.linkSpeed));
        addRow(_("Link Status"), adapter.linkUp != 0 ? _("Connected") : _("Disconnected"));
        addRow(_("Max Frame Size"), wxString::Format("%u Bytes", adapter.maxFrameSize));
    }
    m_properties->Thaw();
}

// When the group item is selected, m_adapter and the listed properties stay those of the last
// adapter, but OK is disabled, so that record cannot be confirmed with the button.
void AdapterDlg::OnSelChanged(wxTreeEvent& event) {
    const AdapterInfo* adapter = ItemAdapter(event.GetItem());
    FindWindow(wxID_OK)->Enable(adapter != nullptr);
    FindWindow(ID_PROMISCUOUS)->Enable(adapter != nullptr);
    if (adapter != nullptr) {
        m_adapter = *adapter;
        ShowProperties(*adapter);
    }
}

// Does what the OK button would do, with the item that was clicked. The transfer is needed to
// bring the check box state into m_promiscuous; a double-click on the group item ends nothing.
void AdapterDlg::OnItemDClick(wxTreeEvent& event) {
    const AdapterInfo* adapter = ItemAdapter(event.GetItem());
    if (adapter == nullptr) {
        return;
    }
    m_adapter = *adapter;
    if (Validate() && TransferDataFromWindow()) {
        EndDialog(wxID_OK);
    }
}

void AdapterDlg::OnHelp(wxCommandEvent&) {
    ShowHelpSection(this, "qstart_adapter.html");
}

wxString FormatLinkSpeed(uint32_t speed) {
    static const char* const kUnits[] = {" bps", " Kbps", " Mbps", " Gbps", " Tbps"};
    // In 32 bits the product would wrap from a speed of 42949673 on, about 4.3 Gbit/s.
    const uint64_t bps = static_cast<uint64_t>(speed) * 100;
    double value = static_cast<double>(bps);
    int divisions = 0;
    // Exactly 1000 is not divided, so a speed of 10 gives "1000 bps" and 11 gives "1.1 Kbps". The
    // limit of 4 keeps the index inside kUnits; the largest speed stops at 3 divisions with "429.5
    // Gbps".
    while (value > 1000 && divisions < 4) {
        value /= 1000;
        ++divisions;
    }
    if (divisions == 0) {
        return wxString::Format("%" PRIu64 "%s", bps, kUnits[0]);
    }
    return wxString::Format("%.1f%s", value, kUnits[divisions]);
}
