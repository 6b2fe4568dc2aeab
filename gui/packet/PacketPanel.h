#pragma once

// The "Packets" pane of the capture page and of every trace-file page: a toolbar
// above the packet list, the decode tree of the focused row and its bytes in hex,
// linked both ways. Keeps the list's row count in step with the page's packet
// source (every 500 ms on the live capture page, once on a trace-file page), a
// back/forward history of visited rows, the find settings, and runs the page's
// packet commands: go to, find, display filters, the flow jump, make filter and
// save selected. Registered as a view of its page. GUI thread only; the engine is
// called synchronously except in the find and filter jobs, during which the list
// fetches no rows and the live timer is stopped.

#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <cstdint>
#include <deque>

#include "gui/packet/PacketFindOptions.h"

class DetailTreeCtrl;
class FilterData;
class IDissectEngine;
class IVaEngine;
class JobExecutor;
class PacketFindDlg;
class PacketHexCtrl;
class PacketListCtrl;
class PageContext;
class UpdateEvent;
class wxAuiToolBar;
class wxCommandEvent;
class wxListEvent;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;
class wxTreeEvent;
class wxUpdateUIEvent;

class PacketPanel : public wxPanel {
public:
    // A history list holds at most this many rows plus one.
    static constexpr size_t kHistoryLimit = 100;

    // page: not owned, outlives the pane; live: the capture page (500 ms refresh
    // and auto scroll).
    PacketPanel(wxWindow* parent, PageContext* page, bool live);
    ~PacketPanel() override;

    // Shows the decode tree and the bytes of a shown row.
    void OnPacketListSelected(int32_t row);
    // Brings the count text and the list's row count up to date; true when the
    // row count or the generation of the rows changed.
    bool UpdateCount();
    void ClearHistory();
    // Selects the row of a packet (0-based position in the packet source), or says
    // it cannot be shown.
    void GoToPacket(int32_t index);
    // Applies filter (not owned) in a job with progress and Cancel.
    void ApplyFilter(FilterData* filter);
    // Shows text as the filter label and resets the list to the new packet set.
    void SetFilterLabel(const wxString& text);
    // Writes the selected rows' packets, in row order, as a trace file of type, as
    // every Save command does (SaveTraceFile: an open trace file refused, a worker
    // under the busy dialog, failures and omissions told); true when written.
    bool SaveSelected(const wxString& path, int32_t type);
    void ShowFindDialog();
    void OnFindNext();
    void DoFind();
    // Moves an open Find dialog up or down off the row it found.
    void KeepFindDialogOffRow(long row);

    // "shown/total" with thousands separators while filtered, else "total".
    static wxString CountText(bool filtered, uint32_t shown, uint32_t total);
    // Widens the packet count box when text needs more than the width it was
    // given; the box never narrows, and its height is fixed at construction.
    void FitCountText(const wxString& text);

    PacketListCtrl* GetList() const { return m_list; }
    DetailTreeCtrl* GetTree() const { return m_tree; }
    PacketHexCtrl* GetHex() const { return m_hex; }
    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    wxSplitterWindow* GetOuterSplitter() const { return m_outer; }
    wxSplitterWindow* GetInnerSplitter() const { return m_inner; }
    wxTextCtrl* GetCountText() const { return m_countText; }
    wxStaticText* GetFilterLabel() const { return m_filterLabel; }
    PacketFindOptions& GetFindOptions() { return m_findOptions; }
    PacketFindDlg* GetFindDialog() const { return m_findDialog; }
    int32_t GetCurrentRow() const { return m_current; }
    const std::deque<int32_t>& GetBackHistory() const { return m_back; }
    const std::deque<int32_t>& GetForwardHistory() const { return m_forward; }
    bool IsAutoScroll() const { return m_autoScroll; }
    bool IsOrientationVertical() const { return m_orientation; }
    bool IsDetailShown() const { return m_showDetail; }
    bool IsHexShown() const { return m_showHex; }
    bool IsLive() const { return m_live; }
    wxTimer* GetTimer() const { return m_timer; }

private:
    void BuildToolBar();
    void BuildViews();
    void UpdateViews();
    // Keeps the engine to the job thread: the list fetches nothing and the live
    // timer stands still while held.
    void HoldEngine(bool hold);
    // Runs the executor's job with the engine held; false when its thread could
    // not be started (failure logged, told shown with the reason).
    bool ExecuteHeld(JobExecutor& executor, const char* failure, const wxString& told);
    // Text in the status bar's first field of the pane's frame, when it has one.
    void ShowStatus(const wxString& text);
    int32_t FirstSelectedRow() const;
    void FindLiveEngine();
    // The count box's width for text: the text and the entry's frame as measured
    // when the box was made.
    int CountBoxWidth(const wxString& text) const;
    // A label's size from its text and font alone.
    static wxSize LabelSize(wxStaticText* label);
    // Adds a label to the toolbar at the size of its text.
    void AddTextControl(wxStaticText* label);
    // Goes to the newest row of from, keeping the current row in to.
    void MoveInHistory(std::deque<int32_t>& from, std::deque<int32_t>& to);

    void OnFocused(wxListEvent& event);
    void OnTreeSelection(wxTreeEvent& event);
    void OnHexClicked(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // The live tick: the count, and the last row while Auto scroll is on.
    void RefreshLive();
    void OnUpdate(UpdateEvent& event);
    void OnBack(wxCommandEvent& event);
    void OnForward(wxCommandEvent& event);
    void OnToggleView(wxCommandEvent& event);
    void OnOrientation(wxCommandEvent& event);
    void OnAutoScroll(wxCommandEvent& event);
    void OnGoTo(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindNextCommand(wxCommandEvent& event);
    void OnColorize(wxCommandEvent& event);
    void OnDecodeOptions(wxCommandEvent& event);
    void OnApplyFilter(wxCommandEvent& event);
    void OnRemoveFilter(wxCommandEvent& event);
    void OnMakeFilter(wxCommandEvent& event);
    void OnSaveSelected(wxCommandEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);

    PageContext* m_page;
    IDissectEngine* m_engine;
    IVaEngine* m_vaEngine;
    bool m_live;
    bool m_autoScroll = true;
    // Set while the pane moves the list's focus itself (OnTimer, UpdateCount):
    // the focused-row events it causes are told synchronously meanwhile.
    bool m_ownFocusMove = false;
    bool m_orientation = true;
    bool m_showDetail = true;  // the decode tree's tool
    bool m_showHex = true;     // the hex view's tool
    int32_t m_current = -1;
    std::deque<int32_t> m_back;
    std::deque<int32_t> m_forward;
    PacketFindOptions m_findOptions;
    wxWeakRef<PacketFindDlg> m_findDialog;

    wxAuiToolBar* m_toolBar = nullptr;
    wxTextCtrl* m_countText = nullptr;
    int m_countWidth = 0;   // the width given to the count box, pixels
    int m_countFrame = 0;   // its frame and margins beside the text, measured then
    wxStaticText* m_filterLabel = nullptr;
    wxSplitterWindow* m_outer = nullptr;
    wxSplitterWindow* m_inner = nullptr;
    PacketListCtrl* m_list = nullptr;
    DetailTreeCtrl* m_tree = nullptr;
    PacketHexCtrl* m_hex = nullptr;
    wxTimer* m_timer = nullptr;  // owned; live only
};
