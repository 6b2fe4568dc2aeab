#include "gui/packet/PacketPanel.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "basekit/HeaderFieldInfo.h"
#include "basekit/PacketInfo.h"
#include "basekit/ProtocolTree.h"
#include "basekit/VaeLogger.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/CapturePageContext.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/PageContext.h"
#include "gui/base/SaveTraceFile.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/ShowSaveAsDialog.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HexEditor.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NumberQuestion.h"
#include "gui/kit/OneLineTextCtrl.h"
#include "gui/kit/WindowPlacement.h"
#include "gui/packet/DetailTreeCtrl.h"
#include "gui/packet/FilterApplyJob.h"
#include "gui/packet/FlowFltApplyJob.h"
#include "gui/packet/PacketCommandIds.h"
#include "gui/packet/PacketFilterMaker.h"
#include "gui/packet/PacketFindDlg.h"
#include "gui/packet/PacketFindJob.h"
#include "gui/packet/PacketHexCtrl.h"
#include "gui/packet/PacketListCtrl.h"
#include "gui/packet/PacketPatterns.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/ICaptureObj.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectConfig.h"
#include "probecore/include/IDissectEngine.h"

namespace {

constexpr int kLiveRefreshMs = 500;

const wxBitmap& Picture(const char* name) {
    return *BitmapCache::Instance()->GetBitmap(name);
}

IDissectConfig* PanelDissectConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetDissectConfig() : nullptr;
}

void PushLimited(std::deque<int32_t>& history, int32_t row) {
    if (history.size() > PacketPanel::kHistoryLimit) {
        history.pop_front();
    }
    history.push_back(row);
}

// Marks the list's focus moves made in its scope as the pane's own: sets the flag,
// and gives it back its previous value at the end.
class PaneFocusMove {
public:
    explicit PaneFocusMove(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~PaneFocusMove() { m_flag = m_was; }
    PaneFocusMove(const PaneFocusMove&) = delete;
    PaneFocusMove& operator=(const PaneFocusMove&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// The scope names of the "not found" box.
const char* const kScopeNames[] = {wxTRANSLATE("packet summary"), wxTRANSLATE("packet detail"),
                                   wxTRANSLATE("packet bytes")};

}  // namespace

PacketPanel::PacketPanel(wxWindow* parent, PageContext* page, bool live)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_page(page),
      m_engine(page->GetDissectEngine()),
      m_vaEngine(page->GetEngine()),
      m_live(live) {
    page->RegisterView(this);
    if (m_engine == nullptr) {
        FindLiveEngine();
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    BuildToolBar();
    BuildViews();
    sizer->Add(m_toolBar, 0, wxEXPAND);
    sizer->Add(m_outer, 2, wxEXPAND);

    Bind(wxEVT_LIST_ITEM_FOCUSED, &PacketPanel::OnFocused, this, ID_PACKET_LIST);
    Bind(wxEVT_TREE_SEL_CHANGED, &PacketPanel::OnTreeSelection, this, ID_PACKET_TREE);
    Bind(wxEVT_HEX_EDITOR_CLICKED, &PacketPanel::OnHexClicked, this, ID_PACKET_HEX);
    Bind(wxEVT_PAGE_UPDATE, &PacketPanel::OnUpdate, this);
    Bind(wxEVT_MENU, &PacketPanel::OnBack, this, ID_PKT_GO_BACK);
    Bind(wxEVT_MENU, &PacketPanel::OnForward, this, ID_PKT_GO_FORWARD);
    Bind(wxEVT_MENU, &PacketPanel::OnToggleView, this, ID_PKT_SHOW_DETAIL);
    Bind(wxEVT_MENU, &PacketPanel::OnToggleView, this, ID_PKT_SHOW_HEX);
    Bind(wxEVT_MENU, &PacketPanel::OnOrientation, this, ID_PKT_ORIENTATION);
    Bind(wxEVT_MENU, &PacketPanel::OnAutoScroll, this, ID_PKT_AUTO_SCROLL);
    Bind(wxEVT_MENU, &PacketPanel::OnGoTo, this, ID_PKT_GOTO);
    Bind(wxEVT_MENU, &PacketPanel::OnFind, this, ID_PKT_FIND);
    Bind(wxEVT_MENU, &PacketPanel::OnFindNextCommand, this, ID_PKT_FIND_NEXT);
    Bind(wxEVT_MENU, &PacketPanel::OnColorize, this, ID_PKT_COLORIZE);
    Bind(wxEVT_MENU, &PacketPanel::OnDecodeOptions, this, ID_PKT_DECODE_OPTIONS);
    Bind(wxEVT_MENU, &PacketPanel::OnApplyFilter, this, ID_PKT_APPLY_FILTER);
    Bind(wxEVT_MENU, &PacketPanel::OnRemoveFilter, this, ID_PKT_REMOVE_FILTER);
    Bind(wxEVT_MENU, &PacketPanel::OnMakeFilter, this, ID_PKT_MAKE_FILTER);
    Bind(wxEVT_MENU, &PacketPanel::OnSaveSelected, this, ID_PKT_SAVE_SELECTED);
    // Every id of the folder is answered here, so no update-UI event of a tool
    // or a popup entry climbs to the main frame.
    Bind(wxEVT_UPDATE_UI, &PacketPanel::OnUpdateUi, this, ID_PACKET_LIST, ID_PACKET_LAST);

    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'G', ID_PKT_GOTO},
                                 {wxACCEL_CTRL, 'F', ID_PKT_FIND},
                                 {wxACCEL_NORMAL, WXK_F3, ID_PKT_FIND_NEXT}};
    SetAcceleratorTable(wxAcceleratorTable(3, keys));

    if (m_live) {
        m_timer = new wxTimer(this);
        Bind(wxEVT_TIMER, &PacketPanel::OnTimer, this);
        m_timer->Start(kLiveRefreshMs);
    } else {
        UpdateCount();
        if (m_list->GetItemCount() > 0) {
            m_list->SelectItem(0);
        }
    }
}

PacketPanel::~PacketPanel() {
    if (m_timer != nullptr) {
        m_timer->Stop();
        delete m_timer;
    }
    // The find dialog, a child window, goes with the pane.
}

void PacketPanel::BuildToolBar() {
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    m_toolBar->SetFont(GetFont());
    m_toolBar->SetToolBitmapSize(Picture("dissect_back.png").GetSize());
    auto tool = [this](int id, const wxString& tip, const char* picture, wxItemKind kind = wxITEM_NORMAL) {
        m_toolBar->AddTool(id, wxString(), Picture(picture), tip, kind);
    };
    tool(ID_PKT_GO_BACK, _("Go back"), "dissect_back.png");
    tool(ID_PKT_GO_FORWARD, _("Go forward"), "disscet_forward.png");
    m_toolBar->AddSeparator();
    tool(ID_PKT_SHOW_DETAIL, _("Show detail view"), "dissect_tree.png", wxITEM_CHECK);
    tool(ID_PKT_SHOW_HEX, _("Show hex view"), "dissect_hex.png", wxITEM_CHECK);
    tool(ID_PKT_ORIENTATION, _("Toggle orientation"), "dissect_ori_ver.png");
    if (m_live) {
        tool(ID_PKT_AUTO_SCROLL, _("Auto scroll"), "auto_scroll.png", wxITEM_CHECK);
    }
    m_toolBar->AddSeparator();
    tool(ID_PKT_GOTO, _("Go to..."), "dissect_goto.png");
    tool(ID_PKT_FIND, _("Find packet"), "search.png");
    tool(ID_PKT_COLORIZE, _("Colorize packet list"), "dissect_color.png", wxITEM_CHECK);
    tool(ID_PKT_DECODE_OPTIONS, _("Decode options"), "option.png");
    m_toolBar->AddSeparator();
    tool(ID_PKT_APPLY_FILTER, _("Apply filter"), "filter_16.png");
    tool(ID_PKT_REMOVE_FILTER, _("Remove filter"), "filter_remove.png");
    tool(ID_PKT_MAKE_FILTER, _("Make filter"), "add_filter.png");
    m_toolBar->AddSeparator();
    AddTextControl(new wxStaticText(m_toolBar, wxID_ANY, _("Packets") + ":"));
    m_countText = new OneLineTextCtrl(m_toolBar, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                      wxTE_READONLY | wxTE_RIGHT);
    // The box's frame as the toolkit measures a new entry, taken once: a later
    // measure reads back the size the last layout gave it. Its height is the
    // one-line rule's (KeepOneLineFieldsAtTheirHeight).
    m_countFrame = m_countText->GetSizeFromTextSize(0).x;
    // Room for a filtered count of a trace of millions; UpdateCount widens it for
    // longer counts.
    m_countWidth = CountBoxWidth(CountText(true, 8888888, 8888888));
    m_countText->SetMinSize(wxSize(m_countWidth, wxDefaultCoord));
    m_countText->SetSize(m_countText->GetMinSize());
    m_toolBar->AddControl(m_countText);
    m_toolBar->AddSeparator();
    AddTextControl(new wxStaticText(m_toolBar, wxID_ANY, _("Filter") + ":"));
    m_filterLabel = new wxStaticText(m_toolBar, wxID_ANY, _("Off"));
    AddTextControl(m_filterLabel);
    m_toolBar->ToggleTool(ID_PKT_SHOW_DETAIL, true);
    m_toolBar->ToggleTool(ID_PKT_SHOW_HEX, true);
    if (m_live) {
        m_toolBar->ToggleTool(ID_PKT_AUTO_SCROLL, m_autoScroll);
    }
    m_toolBar->Realize();
}

void PacketPanel::BuildViews() {
    const long style = wxSP_LIVE_UPDATE | wxSP_3D | wxCLIP_CHILDREN;
    m_outer = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, "splitter");
    m_list = new PacketListCtrl(m_outer, m_engine, ID_PACKET_LIST);
    m_list->SetEngineHold([this](bool hold) { HoldEngine(hold); });
    // A restart the list meets while it paints is heard at once, not at the next tick.
    m_list->SetRestartHandler([this] {
        if (m_live) {
            RefreshLive();
        } else {
            UpdateCount();
        }
    });
    m_inner = new wxSplitterWindow(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, "splitter");
    m_tree = new DetailTreeCtrl(m_inner, ID_PACKET_TREE, m_engine != nullptr ? m_engine->GetNumberOfSubTree() : 0);
    m_hex = new PacketHexCtrl(m_inner, ID_PACKET_HEX);
    // Shares of the height, kept as the page grows: the list two fifths, the
    // decode tree three fifths of the rest (it is read line by line), the bytes
    // the remainder. The splits are made before the page has its size, so the
    // shares are what sets the panes on a small screen as on a large one.
    constexpr double kListShare = 0.4;
    constexpr double kTreeShare = 0.6;
    m_outer->SetSashGravity(kListShare);
    m_inner->SetSashGravity(kTreeShare);
    for (wxSplitterWindow* splitter : {m_outer, m_inner}) {
        splitter->SetMinimumPaneSize(30);
        // The first size the page gets sets the shares (the splits were made at
        // the splitter's default size); later sizes keep them by the gravity.
        splitter->Bind(wxEVT_SIZE, [splitter, share = splitter == m_outer ? kListShare : kTreeShare,
                                    done = false](wxSizeEvent& event) mutable {
            event.Skip();
            const wxSize size = splitter->GetClientSize();
            const int length = splitter->GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
            constexpr int kRealLength = 100;
            if (!done && splitter->IsSplit() && length >= kRealLength) {
                done = true;
                splitter->CallAfter([splitter, share] {
                    const wxSize now = splitter->GetClientSize();
                    const int along = splitter->GetSplitMode() == wxSPLIT_VERTICAL ? now.x : now.y;
                    splitter->SetSashPosition(int(along * share));
                });
            }
        });
    }
    m_inner->SplitHorizontally(m_tree, m_hex);
    m_outer->SplitHorizontally(m_list, m_inner);
}

void PacketPanel::FindLiveEngine() {
    // The capture buffer's packet source exists from the first capture on.
    if (auto* capturePage = dynamic_cast<CapturePageContext*>(m_page)) {
        if (ICaptureObj* capture = capturePage->GetCaptureObj()) {
            m_engine = capture->GetDissectEngine();
        }
    }
}

wxString PacketPanel::CountText(bool filtered, uint32_t shown, uint32_t total) {
    return filtered ? FormatCount(shown) + "/" + FormatCount(total) : FormatCount(total);
}

int PacketPanel::CountBoxWidth(const wxString& text) const {
    return m_countText->GetTextExtent(text).x + m_countFrame;
}

wxSize PacketPanel::LabelSize(wxStaticText* label) {
    // The toolkit lays a label out in whole pixels, rounding its text's width up.
    constexpr int kRounding = 2;
    const wxSize text = label->GetTextExtent(label->GetLabel());
    return wxSize(text.x + kRounding, std::max(text.y, label->GetCharHeight()) + kRounding);
}

void PacketPanel::AddTextControl(wxStaticText* label) {
    label->SetMinSize(LabelSize(label));
    m_toolBar->AddControl(label);
}

void PacketPanel::FitCountText(const wxString& text) {
    // Compared with the width this pane gave the box, never with the size the
    // toolkit reports: that is the last layout's, and growing from it grew the
    // box and the toolbar at every refresh.
    const int needed = CountBoxWidth(text);
    if (needed <= m_countWidth) {
        return;
    }
    m_countWidth = needed;
    // The toolbar lays its controls out at the size their tools hold; the height
    // is the one the item was given.
    if (wxAuiToolBarItem* item = m_toolBar->FindTool(m_countText->GetId())) {
        item->SetMinSize(wxSize(m_countWidth, item->GetMinSize().y));
    }
    m_toolBar->Realize();
    Layout();
}

bool PacketPanel::UpdateCount() {
    uint32_t shown = 0;
    uint32_t total = 0;
    uint64_t generation = m_list->GetGeneration();
    wxString text = "0";
    if (m_engine != nullptr) {
        total = m_engine->GetPacketCount(generation);
        const bool filtered = m_engine->IsFiltered();
        shown = filtered ? m_engine->GetFilteredCount() : total;
        text = CountText(filtered, shown, total);
    }
    m_countText->ChangeValue(text);
    FitCountText(text);
    if (m_engine != nullptr) {
        m_list->FitNumberColumn(total);
        m_list->FitTimeColumns(total);
    }
    const long before = m_list->GetItemCount();
    // Another generation: the capture buffer restarted (an auto-save, a new
    // capture, a reset) since the rows were read.
    const bool restarted = generation != m_list->GetGeneration();
    const bool replaced = long(shown) < before || restarted;
    if (replaced) {
        // The source was emptied and refilled (a new capture) or filtered: the
        // rows the history and the current row name are other packets now.
        ClearHistory();
    }
    {
        // A list with fewer rows than its focused row focuses its new last row
        // itself, and tells so while it still counts the old rows.
        PaneFocusMove own(m_ownFocusMove);
        m_list->SetRowCount(long(shown), generation);
    }
    if (replaced) {
        // A focused row the list kept shows another packet now.
        const int32_t focused = int32_t(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
        if (focused >= 0 && focused != m_current) {
            m_current = focused;
            OnPacketListSelected(focused);
        }
    }
    if (shown == 0) {
        m_list->Refresh(true);
        m_tree->Clear();
        m_hex->Clear();
    }
    return long(shown) != before || restarted;
}

void PacketPanel::ClearHistory() {
    m_back.clear();
    m_forward.clear();
    m_current = -1;
}

void PacketPanel::OnPacketListSelected(int32_t row) {
    // A row of a replaced generation is another packet now: the list's count is
    // read again first.
    if (m_engine == nullptr || !m_list->IsCurrentGeneration()) {
        return;
    }
    auto root = std::make_unique<ProtocolTree>();
    if (m_engine->GetDetail(uint32_t(row), root.get()) != RESULT_OK) {
        // A packet that does not decode shows a mark instead of a partial tree.
        root->DeleteChildren();
        root->AddSubNode("Packet cannot be decoded", "", FT_TEXT, 0, 0, -1);
    }
    m_tree->Fill(std::move(root));
    FrameData frame{};
    if (m_engine->GetPacket(uint32_t(row), &frame) == RESULT_OK) {
        m_hex->SetData(reinterpret_cast<const char*>(frame.data), int(frame.capturedLength));
    } else if (!m_list->IsCurrentGeneration()) {
        m_hex->Clear();  // replaced while it was read: the list's count comes first
    } else {
        // The previous packet's bytes must not stand beside this packet's tree.
        VaeLogger::AddLine("PacketPanel::OnPacketListSelected get packet failed.");
        m_hex->Clear();
        ShowStatus(wxString::Format(_("The bytes of packet %u cannot be read."),
                                    m_engine->FilteredIdxToRealIdx(row) + 1));
    }
}

void PacketPanel::OnFocused(wxListEvent& event) {
    const int32_t row = int32_t(event.GetIndex());
    if (row < 0) {
        return;
    }
    // The pane's own moves (auto scroll, a row count change) are no visit and
    // never switch auto scroll off, whatever the list counts when it tells them.
    if (m_current != -1 && !m_ownFocusMove) {
        PushLimited(m_back, m_current);
        m_forward.clear();
    }
    m_current = row;
    OnPacketListSelected(row);
    if (m_live && !m_ownFocusMove && row != m_list->GetItemCount() - 1 && m_autoScroll) {
        m_autoScroll = false;
        m_toolBar->ToggleTool(ID_PKT_AUTO_SCROLL, false);
        m_toolBar->Refresh(false);
    }
}

void PacketPanel::OnTreeSelection(wxTreeEvent& event) {
    event.Skip();
    if (ProtocolTree* node = m_tree->GetNode(event.GetItem())) {
        m_hex->SetSelection(int(node->offset), int(node->length));
    }
}

void PacketPanel::OnHexClicked(wxCommandEvent& event) {
    if (event.GetInt() < 0) {
        return;
    }
    if (ProtocolTree* node = m_tree->SelectByOffset(uint32_t(event.GetInt()))) {
        m_hex->SetSelection(int(node->offset), int(node->length));
    }
}

void PacketPanel::OnTimer(wxTimerEvent&) {
    RefreshLive();
}

void PacketPanel::RefreshLive() {
    if (m_engine == nullptr) {
        FindLiveEngine();
        if (m_engine == nullptr) {
            return;
        }
        m_list->SetEngine(m_engine);
    }
    if (UpdateCount() && m_autoScroll && m_list->GetItemCount() > 0) {
        const int32_t last = int32_t(m_list->GetItemCount() - 1);
        PaneFocusMove own(m_ownFocusMove);
        m_list->SelectOnly(last);
        // A row the list had focused already (its own move in UpdateCount) is not
        // told again.
        if (m_current != last) {
            m_current = last;
            OnPacketListSelected(last);
        }
    }
    m_list->FetchShownRows();
}

void PacketPanel::HoldEngine(bool hold) {
    m_list->HoldFetching(hold);
    if (m_timer != nullptr) {
        if (hold) {
            m_timer->Stop();
        } else {
            m_timer->Start(kLiveRefreshMs);
        }
    }
}

void PacketPanel::MoveInHistory(std::deque<int32_t>& from, std::deque<int32_t>& to) {
    if (from.empty()) {
        return;
    }
    const int32_t row = from.back();
    from.pop_back();
    if (m_current != -1) {
        PushLimited(to, m_current);
    }
    // The focused-row event makes the row current without a history entry.
    m_current = -1;
    m_list->SelectOnly(row);
}

bool PacketPanel::ExecuteHeld(JobExecutor& executor, const char* failure, const wxString& told) {
    HoldEngine(true);
    const bool ran = executor.Execute();
    HoldEngine(false);
    if (!ran) {
        VaeLogger::AddLine(failure);
        ShowMessageBox(this, told + "\n\n" + _("No thread could be started for it."), "Tarvine",
                       wxOK | wxICON_ERROR);
    }
    return ran;
}

void PacketPanel::ShowStatus(const wxString& text) {
    if (auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)); frame != nullptr && frame->GetStatusBar()) {
        frame->SetStatusText(text, 0);
    }
}

void PacketPanel::OnBack(wxCommandEvent&) {
    MoveInHistory(m_back, m_forward);
}

void PacketPanel::OnForward(wxCommandEvent&) {
    MoveInHistory(m_forward, m_back);
}

void PacketPanel::UpdateViews() {
    const bool detail = m_showDetail;
    const bool hex = m_showHex;
    if (!detail && !hex) {
        if (m_outer->IsSplit()) {
            m_outer->Unsplit(m_inner);
        }
        return;
    }
    if (!m_outer->IsSplit()) {
        m_inner->Show();
        m_outer->SplitHorizontally(m_list, m_inner);
    }
    if (detail && hex) {
        if (!m_inner->IsSplit()) {
            m_tree->Show();
            m_hex->Show();
            if (m_orientation) {
                m_inner->SplitHorizontally(m_tree, m_hex);
            } else {
                m_inner->SplitVertically(m_tree, m_hex);
            }
        }
        return;
    }
    wxWindow* keep = detail ? static_cast<wxWindow*>(m_tree) : m_hex;
    wxWindow* drop = detail ? static_cast<wxWindow*>(m_hex) : m_tree;
    if (m_inner->IsSplit()) {
        m_inner->Unsplit(drop);
    } else if (m_inner->GetWindow1() != keep) {
        drop->Hide();
        keep->Show();
        m_inner->Initialize(keep);
    }
}

void PacketPanel::OnToggleView(wxCommandEvent&) {
    m_showDetail = m_toolBar->GetToolToggled(ID_PKT_SHOW_DETAIL);
    m_showHex = m_toolBar->GetToolToggled(ID_PKT_SHOW_HEX);
    UpdateViews();
}

void PacketPanel::OnOrientation(wxCommandEvent&) {
    m_orientation = !m_orientation;
    m_toolBar->SetToolBitmap(ID_PKT_ORIENTATION, Picture(m_orientation ? "dissect_ori_ver.png" : "dissect_ori_hor.png"));
    m_toolBar->Refresh(false);
    if (m_showDetail && m_showHex) {
        m_inner->Unsplit(m_hex);
        m_hex->Show();
        if (m_orientation) {
            m_inner->SplitHorizontally(m_tree, m_hex);
        } else {
            m_inner->SplitVertically(m_tree, m_hex);
        }
    }
}

void PacketPanel::OnAutoScroll(wxCommandEvent&) {
    m_autoScroll = m_toolBar->GetToolToggled(ID_PKT_AUTO_SCROLL);
}

void PacketPanel::OnColorize(wxCommandEvent&) {
    if (IDissectConfig* config = PanelDissectConfig()) {
        config->SetColorize(!config->IsColorize());
    }
    m_list->Refresh(false);
}

void PacketPanel::OnDecodeOptions(wxCommandEvent&) {
    DialogSeam::ShowOptions(wxGetTopLevelParent(this), _("Decode"));
}

void PacketPanel::OnUpdateUi(wxUpdateUIEvent& event) {
    switch (event.GetId()) {
        case ID_PKT_GO_BACK: event.Enable(!m_back.empty()); break;
        case ID_PKT_GO_FORWARD: event.Enable(!m_forward.empty()); break;
        case ID_PKT_REMOVE_FILTER: event.Enable(m_engine != nullptr && m_engine->IsFiltered()); break;
        case ID_PKT_COLORIZE: {
            IDissectConfig* config = PanelDissectConfig();
            event.Enable(true);
            event.Check(config != nullptr && config->IsColorize());
            break;
        }
        case ID_PKT_SHOW_DETAIL:
            event.Enable(true);
            event.Check(m_showDetail);
            break;
        case ID_PKT_SHOW_HEX:
            event.Enable(true);
            event.Check(m_showHex);
            break;
        case ID_PKT_AUTO_SCROLL:
            event.Enable(m_live);
            event.Check(m_live && m_autoScroll);
            break;
        case ID_PKT_ORIENTATION:
        case ID_PKT_GOTO:
        case ID_PKT_FIND:
        case ID_PKT_FIND_NEXT:
        case ID_PKT_DECODE_OPTIONS:
        case ID_PKT_APPLY_FILTER:
        case ID_PKT_MAKE_FILTER:
        case ID_PKT_SAVE_SELECTED:
        case ID_PKT_MARK_TIME: event.Enable(true); break;
        default:
            // A child's own entries (the tree's and the hex view's popups) are
            // answered by the child; whatever reaches here stops here.
            break;
    }
}

int32_t PacketPanel::FirstSelectedRow() const {
    return int32_t(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

// --- go to, filters, flow jump ---

void PacketPanel::OnGoTo(wxCommandEvent&) {
    const long total = m_engine != nullptr ? long(m_engine->GetPacketCount()) : 0;
    if (total == 0) {
        return;
    }
    const long number = AskNumber(this, _("Please input packet number."), _("Packet number") + ":",
                                  _("Go To Packet"), 1, 1, total);
    if (number > 0) {
        GoToPacket(int32_t(number - 1));
    }
}

void PacketPanel::GoToPacket(int32_t index) {
    const int32_t row = m_engine != nullptr && index >= 0 ? m_engine->RealIdxToFilteredIdx(uint32_t(index)) : -1;
    if (row >= 0 && row < m_list->GetItemCount()) {
        m_list->SelectOnly(row);
        return;
    }
    ShowMessageBox(this, _("The Packet number is out range or the packet is currently hidden."),
                   _("Invalid packet number"), wxOK | wxICON_ERROR);
}

void PacketPanel::OnApplyFilter(wxCommandEvent&) {
    if (FilterData* filter = DialogSeam::PickFilter(this)) {
        ApplyFilter(filter);
    }
}

void PacketPanel::ApplyFilter(FilterData* filter) {
    if (m_engine == nullptr || filter == nullptr) {
        return;
    }
    FilterApplyJob job(m_engine, filter);
    JobExecutor executor(&job, _("Applying"), _("Applying the filter, please wait or press [Cancel]."));
    if (!ExecuteHeld(executor, "Can't execute thread for applying filter!", _("The filter cannot be applied."))) {
        return;
    }
    if (executor.IsCancelled()) {
        m_engine->ClearFilter();
        SetFilterLabel(_("Off"));
        return;
    }
    SetFilterLabel(filter->GetName());
}

void PacketPanel::OnRemoveFilter(wxCommandEvent&) {
    if (m_engine == nullptr) {
        return;
    }
    m_engine->ClearFilter();
    SetFilterLabel(_("Off"));
}

void PacketPanel::SetFilterLabel(const wxString& text) {
    m_filterLabel->SetLabel(text);
    // The tool bar keeps the size its control had when added ("Off"): the
    // caption's tool gets the size of the new text, measured from the text alone,
    // before the bar is laid out.
    const wxSize size = LabelSize(m_filterLabel);
    m_filterLabel->SetMinSize(size);
    if (wxAuiToolBarItem* item = m_toolBar->FindTool(m_filterLabel->GetId())) {
        item->SetMinSize(size);
    }
    m_toolBar->Realize();
    Layout();
    UpdateCount();
    m_list->ClearCache();
    ClearHistory();
    if (m_engine != nullptr && m_engine->GetFilteredCount() != 0) {
        // SelectOnly: rows selected in the old set would name other packets now.
        m_list->SelectOnly(0);
        if (m_current == -1) {
            m_current = 0;
            OnPacketListSelected(0);
        }
    }
}

void PacketPanel::OnUpdate(UpdateEvent& event) {
    // The pane keeps itself current; it acts only on the flow jump.
    if (event.m_reason != 0 || event.m_action != 2 || m_engine == nullptr) {
        return;
    }
    FlowFltApplyJob job(m_engine, m_vaEngine, event.m_flow);
    wxTheApp->ProcessPendingEvents();
    HoldEngine(true);
    const bool ran = RunWithBusyDialog(&job, _("Applying the filter, please wait..."));
    HoldEngine(false);
    if (!ran) {
        VaeLogger::AddLine("Can't execute thread for applying flow filter!");
        ShowMessageBox(this,
                       wxString(_("The flow's packets cannot be shown.")) + "\n\n" +
                           _("No thread could be started for it."),
                       "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    SetFilterLabel(event.m_caption);
    GoToPacket(event.m_packetIndex);
}

void PacketPanel::OnMakeFilter(wxCommandEvent&) {
    const int32_t row = FirstSelectedRow();
    if (row < 0 || m_engine == nullptr) {
        return;
    }
    PacketInfo info;
    if (m_engine->GetPacketInfo(uint32_t(row), &info) != RESULT_OK) {
        VaeLogger::AddLine("GetPacketInfo failed in PacketPanel::OnMakeFilter!");
        ShowMessageBox(
            this,
            wxString::Format(_("No filter can be made from packet %u: its addresses cannot be read."),
                             m_engine->FilteredIdxToRealIdx(row) + 1),
            "Tarvine", wxOK | wxICON_ERROR);
        return;
    }
    const std::unique_ptr<FilterData> filter = MakePacketFilter(info);
    DialogSeam::AddFilter(this, filter.get(), _("Add Filter"));
}

void PacketPanel::OnSaveSelected(wxCommandEvent&) {
    if (m_engine == nullptr) {
        return;
    }
    wxString path;
    int32_t type = 0;
    // A trace-file page proposes its file's own format.
    const int32_t ownType = m_live ? 0 : std::max(0, SaveAsTypeOfName(m_page->GetName()));
    if (!ShowSaveAsDialog(_("Untitled"), path, type, ownType)) {
        return;
    }
    wxSafeYield();
    SaveSelected(path, type);
}

bool PacketPanel::SaveSelected(const wxString& path, int32_t type) {
    if (m_engine == nullptr) {
        return false;
    }
    std::vector<unsigned> indices;
    for (long row : m_list->GetSelectedRows()) {
        indices.push_back(m_engine->FilteredIdxToRealIdx(int32_t(row)));
    }
    IDissectEngine* engine = m_engine;
    HoldEngine(true);
    const bool saved = SaveTraceFile(
        this, path, type,
        [engine, &indices](const char* target, TraceFileType format, SaveReport* report) {
            return engine->SaveAs(target, format, &indices, report);
        },
        "Save selected packets");
    HoldEngine(false);
    return saved;
}

// --- find ---

void PacketPanel::OnFind(wxCommandEvent&) {
    ShowFindDialog();
}

void PacketPanel::OnFindNextCommand(wxCommandEvent&) {
    OnFindNext();
}

void PacketPanel::ShowFindDialog() {
    if (!m_findDialog) {
        m_findDialog = new PacketFindDlg(this, _("Find Packet"), &m_findOptions);
    }
    m_findDialog->Show();
    m_findDialog->Raise();
}

void PacketPanel::OnFindNext() {
    if (m_findOptions.pattern.empty()) {
        ShowFindDialog();
    } else {
        DoFind();
    }
}

void PacketPanel::DoFind() {
    if (m_engine == nullptr) {
        return;
    }
    PacketFindJob job(m_engine, FindPatternBytes(m_findOptions), &m_findOptions, FirstSelectedRow());
    JobExecutor executor(&job, _("Finding"), _("Finding packet, please wait or press [Cancel]."));
    if (!ExecuteHeld(executor, "Can't create thread for finding packet!", _("The packet cannot be searched for."))) {
        return;
    }
    if (executor.IsCancelled()) {
        return;
    }
    if (job.GetResult() < 0) {
        const int scope = m_findOptions.scope >= 0 && m_findOptions.scope <= 2 ? m_findOptions.scope : 0;
        const wxString text = "\"" + ProseToWxString(m_findOptions.pattern) + "\" " + _(" not found in ") +
                              wxGetTranslation(kScopeNames[scope]) + "!";
        // Over the window the search was started from: the Find dialog stays on
        // top of its parent, and would hide a box parented elsewhere.
        wxWindow* owner = this;
        if (m_findDialog && m_findDialog->IsShown()) {
            owner = m_findDialog.get();
        }
        ShowMessageBox(owner, text, "Tarvine", wxOK | wxICON_INFORMATION);
        return;
    }
    m_list->SelectOnly(job.GetResult());
    KeepFindDialogOffRow(job.GetResult());
}

void PacketPanel::KeepFindDialogOffRow(long row) {
    if (!m_findDialog || !m_findDialog->IsShown()) {
        return;
    }
    wxRect rowRect;
    if (!m_list->GetItemRect(row, rowRect)) {
        return;
    }
    rowRect.SetPosition(m_list->ClientToScreen(rowRect.GetPosition()));
    const int display = wxDisplay::GetFromWindow(m_findDialog.get());
    const wxRect area = wxDisplay(display != wxNOT_FOUND ? unsigned(display) : 0u).GetClientArea();
    const wxRect placed = MovedClearOf(area, m_findDialog->GetScreenRect(), rowRect);
    if (placed != m_findDialog->GetScreenRect()) {
        m_findDialog->Move(placed.GetPosition());
    }
}
