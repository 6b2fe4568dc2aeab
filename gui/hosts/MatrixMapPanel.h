#pragma once

// The "Matrix Map" view of the monitor page and of every trace-file page: a
// toolbar over one of two matrix maps, the IP map (IP hosts and conversations) or
// the MAC map, each replaced by a DisabledPanel when its host or conversation
// module is off. The toolbar switches layers, sets the number of hosts shown, the
// ellipse track and tight mode, saves the picture, makes a filter from the selected
// host, jumps to it in the host table, opens the options and pauses the maps.
//
// The panel keeps one copy of the stored MatrixConfig that both maps read; each
// change made here is written back at once, and only the field changed: the stored
// settings are read again first, so another page's change is never undone. The
// pause is not stored. GUI thread only.

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "basekit/Address.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/hosts/MatrixMap.h"
#include "probecore/include/IGeneralConfig.h"

class PageContext;
class wxAuiToolBar;
class wxChoice;
class wxUpdateUIEvent;

enum MatrixMapCommandId {
    ID_MATRIX_IP_MAP = ID_HOSTS_MATRIX_MAP_FIRST,
    ID_MATRIX_MAC_MAP,
    ID_MATRIX_HOST_COUNT,
    ID_MATRIX_TRACK,
    ID_MATRIX_TIGHT,
    ID_MATRIX_MAKE_FILTER,
    ID_MATRIX_JUMP,
    ID_MATRIX_OPTIONS,
    ID_MATRIX_PAUSE,
    ID_MATRIX_LAST = ID_MATRIX_PAUSE,
    // Saving the picture is the standard Save.
    ID_MATRIX_SAVE = wxID_SAVE,
};
static_assert(CommandIdInRange(IdOwner::Hosts, ID_MATRIX_LAST));

class MatrixMapPanel : public wxPanel {
public:
    using IpMap = MatrixMap<NET_MATRIX_TRAIT>;
    using MacMap = MatrixMap<PHY_MATRIX_TRAIT>;

    // page: its engine's lists feed the maps (none without an engine: the maps stay
    // empty); not owned, outlives the panel.
    MatrixMapPanel(wxWindow* parent, PageContext* page, wxWindowID id = wxID_ANY);

    // The selected host of the shown map; EmptyAddressKey() when the shown window is
    // not a map or nothing is selected.
    Address GetSelectedAddress() const;
    // Writes the shown map's picture to path: the type its extension names (".png",
    // ".jpg", ".jpeg", ".bmp"), else the type of the save dialog's filter
    // filterIndex (0 PNG, 1 JPEG, 2 BMP) with its extension added. A failure is shown
    // with the path and the reason. False when nothing was written.
    bool SavePicture(const wxString& path, int filterIndex);

    IpMap* GetIpMap() const { return m_ipMap; }
    MacMap* GetMacMap() const { return m_macMap; }
    wxWindow* GetShownWindow() const { return m_shown; }
    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    wxChoice* GetHostCountChoice() const { return m_hostCount; }
    const MatrixConfig& GetSettings() const { return m_settings; }
    bool IsPaused() const { return m_paused; }

private:
    void BuildToolBar();
    void SelectHostCount();
    // Applies change to the panel's copy and to the stored settings as they are now.
    template <class Change>
    void Store(Change change);
    // The shown map's common operations; nothing when the shown window is not a map.
    template <class Action>
    void WithShownMap(Action action) const;
    bool ShownIsMap() const;

    void OnLayer(wxCommandEvent& event);
    void OnHostCount(wxCommandEvent& event);
    void OnTrack(wxCommandEvent& event);
    void OnTight(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnMakeFilter(wxCommandEvent& event);
    void OnJump(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnPause(wxCommandEvent& event);
    void OnMapDoubleClick(wxMouseEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);

    PageContext* m_page;
    MatrixConfig m_settings;
    bool m_paused = false;
    wxAuiToolBar* m_toolBar = nullptr;
    wxChoice* m_hostCount = nullptr;
    IpMap* m_ipMap = nullptr;
    MacMap* m_macMap = nullptr;
    wxWindow* m_ipWindow = nullptr;
    wxWindow* m_macWindow = nullptr;
    wxWindow* m_shown = nullptr;
};
