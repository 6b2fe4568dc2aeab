/*
 * Shows one of two host maps, IP or MAC, under a toolbar that changes their settings and acts on
 * the selected host. Both maps get a pointer to m_settings, so a handler first changes that copy
 * through Store and then tells the shown map to redraw or lay itself out again. Where the needed
 * analysis modules are off, a DisabledPanel takes the map's place and the map pointer stays null,
 * which is why handlers go through WithShownMap or ShownIsMap. Button states are not kept by the
 * handlers but derived from m_settings, m_paused and the selection in OnUpdateUi.
 */
#include "gui/hosts/MatrixMapPanel.h"

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include <cerrno>
#include <iterator>

#include "gui/base/BitmapCache.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/DisabledPanel.h"
#include "gui/base/PageContext.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IVaEngine.h"
#include "probecore/include/RuleData.h"

namespace {

const char* const kHostCounts[] = {"5", "10", "20", "50", "100", "200", "500", "1000"};

// The save dialog's entries in order: the type and the extensions of each.
struct PictureType {
    wxBitmapType type;
    const char* extension;
    const char* other;  // a second extension of the type, or ""
};
// SavePicture uses the dialog's filter index as a subscript here, so the order must match the
// wildcard list in OnSave.
constexpr PictureType kPictureTypes[] = {
    {wxBITMAP_TYPE_PNG, "png", ""},
    {wxBITMAP_TYPE_JPEG, "jpeg", "jpg"},
    {wxBITMAP_TYPE_BMP, "bmp", ""},
};

// Gives the named picture at the wanted size. An invalid bitmap is returned as it is, since it
// cannot be converted to an image for scaling.
wxBitmap Picture(const char* name, const wxSize& size) {
    const wxBitmap* bitmap = BitmapCache::Instance()->GetBitmap(name);
    if (!bitmap->IsOk() || size == wxDefaultSize || bitmap->GetSize() == size) {
        return *bitmap;
    }
    return wxBitmap(bitmap->ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

MatrixMapPanel::MatrixMapPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE), m_page(page) {
    IVaEngine* engine = page != nullptr ? page->GetEngine() : nullptr;
    const IGeneralConfig* general = GetGeneralConfig();
    // The settings are read before the toolbar and the maps are built: SelectHostCount needs
    // maxHostCount, and m_shown is chosen by matrixType.
    if (general != nullptr) {
        m_settings = general->GetMatrixConfig();
    }
    BuildToolBar();

    const ModuleConfig modules = general != nullptr ? general->GetActiveModuleConfig() : ModuleConfig();
    // A map needs both its host and its matrix module. Without a page or an engine it is still
    // created, but with null lists.
    if (modules.ipHost && modules.ipMatrix) {
        m_ipMap = new IpMap(this, page, engine != nullptr ? engine->GetNetHostList() : nullptr,
                            engine != nullptr ? engine->GetNetMatrixList() : nullptr, &m_settings);
        m_ipWindow = m_ipMap;
    } else {
        m_ipWindow = new DisabledPanel(this, _("IP Host/Matrix"), _("Analysis Modules"));
    }
    if (modules.macHost && modules.macMatrix) {
        m_macMap = new MacMap(this, page, engine != nullptr ? engine->GetPhyHostList() : nullptr,
                              engine != nullptr ? engine->GetPhyMatrixList() : nullptr, &m_settings);
        m_macWindow = m_macMap;
    } else {
        m_macWindow = new DisabledPanel(this, _("MAC Host/Matrix"), _("Analysis Modules"));
    }
    // Any type other than 0 means the MAC side, the same rule as in OnUpdateUi.
    m_shown = m_settings.matrixType == 0 ? m_ipWindow : m_macWindow;
    (m_shown == m_ipWindow ? m_macWindow : m_ipWindow)->Hide();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_toolBar, 0, wxEXPAND);
    // Only the shown window is in the sizer; OnLayer exchanges it for the other one.
    sizer->Add(m_shown, 2, wxEXPAND);
    SetSizer(sizer);

    // A double-click on a label (whose first click selected the host) jumps to it.
    for (wxWindow* map : {static_cast<wxWindow*>(m_ipMap), static_cast<wxWindow*>(m_macMap)}) {
        if (map != nullptr) {
            // Bound on the map itself because mouse events, unlike command events, do not travel
            // up to the parent window.
            map->Bind(wxEVT_LEFT_DCLICK, &MatrixMapPanel::OnMapDoubleClick, this);
        }
    }
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnLayer, this, ID_MATRIX_IP_MAP);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnLayer, this, ID_MATRIX_MAC_MAP);
    Bind(wxEVT_CHOICE, &MatrixMapPanel::OnHostCount, this, ID_MATRIX_HOST_COUNT);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnTrack, this, ID_MATRIX_TRACK);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnTight, this, ID_MATRIX_TIGHT);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnSave, this, ID_MATRIX_SAVE);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnMakeFilter, this, ID_MATRIX_MAKE_FILTER);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnJump, this, ID_MATRIX_JUMP);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnOptions, this, ID_MATRIX_OPTIONS);
    Bind(wxEVT_TOOL, &MatrixMapPanel::OnPause, this, ID_MATRIX_PAUSE);
    // Every tool is answered here, so no rule of the main frame reaches it.
    Bind(wxEVT_UPDATE_UI, &MatrixMapPanel::OnUpdateUi, this, ID_MATRIX_IP_MAP, ID_MATRIX_LAST);
    Bind(wxEVT_UPDATE_UI, &MatrixMapPanel::OnUpdateUi, this, ID_MATRIX_SAVE);
}

void MatrixMapPanel::BuildToolBar() {
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    m_toolBar->SetFont(GetFont());
    // The first picture sets the size for the whole bar and the others are scaled to it. If it did
    // not load, all pictures keep their own size.
    const wxSize size = BitmapCache::Instance()->GetBitmap("network_layer.png")->IsOk()
                            ? BitmapCache::Instance()->GetBitmap("network_layer.png")->GetSize()
                            : wxDefaultSize;
    if (size != wxDefaultSize) {
        m_toolBar->SetToolBitmapSize(size);
    }
    const auto tool = [&](int id, const wxString& tip, const char* picture, wxItemKind kind = wxITEM_NORMAL) {
        m_toolBar->AddTool(id, wxString(), Picture(picture, size), tip, kind);
    };
    tool(ID_MATRIX_IP_MAP, _("Network layer matrix"), "network_layer.png", wxITEM_CHECK);
    tool(ID_MATRIX_MAC_MAP, _("Physical layer matrix"), "node_card.png", wxITEM_CHECK);
    m_toolBar->AddSeparator();
    m_toolBar->AddControl(new wxStaticText(m_toolBar, wxID_ANY, _("Nodes Count") + ":"));
    wxArrayString counts;
    for (const char* count : kHostCounts) {
        counts.Add(count);
    }
    m_hostCount = new wxChoice(m_toolBar, ID_MATRIX_HOST_COUNT, wxDefaultPosition, wxDefaultSize, counts);
    // Needs m_hostCount to exist and m_settings to be loaded.
    SelectHostCount();
    m_toolBar->AddControl(m_hostCount);
    m_toolBar->AddSeparator();
    tool(ID_MATRIX_TRACK, _("Show track"), "ellipse.png", wxITEM_CHECK);
    tool(ID_MATRIX_TIGHT, _("Tight mode"), "tight_mode.png", wxITEM_CHECK);
    tool(ID_MATRIX_SAVE, _("Save image"), "picture_save.png");
    tool(ID_MATRIX_MAKE_FILTER, _("Make filter"), "add_filter.png");
    tool(ID_MATRIX_JUMP, _("Goto host table"), "dissect_goto.png");
    tool(ID_MATRIX_OPTIONS, _("Options"), "option.png");
    m_toolBar->AddSeparator();
    tool(ID_MATRIX_PAUSE, _("Pause"), "pause.png", wxITEM_CHECK);
    // Has to follow the last tool, as Realize computes the bar's layout from the items added so
    // far.
    m_toolBar->Realize();
}

void MatrixMapPanel::SelectHostCount() {
    m_hostCount->SetSelection(m_hostCount->FindString("50"));
    const wxString stored = wxString::Format("%u", m_settings.maxHostCount);
    // No entry of a stored count the list does not offer is selected.
    m_hostCount->SetSelection(m_hostCount->FindString(stored, false));
}

// Applies one change to the panel's copy and to a freshly read configuration, then writes the
// latter back. That way only the changed field is stored, and older values in m_settings do not
// overwrite the rest. The change runs twice, so it must set a fixed value: a toggle inside it
// could leave the two copies different.
template <class Change>
void MatrixMapPanel::Store(Change change) {
    change(m_settings);
    IGeneralConfig* general = GetGeneralConfig();
    if (general == nullptr) {
        return;
    }
    MatrixConfig stored = general->GetMatrixConfig();
    change(stored);
    general->SetMatrixConfig(stored);
}

bool MatrixMapPanel::ShownIsMap() const {
    // The null test matters because a map that was not created is null too and would compare equal
    // to a null m_shown.
    return m_shown != nullptr && (m_shown == m_ipMap || m_shown == m_macMap);
}

// Runs the action on the visible map, or not at all when a DisabledPanel is shown; results
// captured by reference then keep their initial value. Callers pass generic lambdas, as the two
// map pointers have different types.
template <class Action>
void MatrixMapPanel::WithShownMap(Action action) const {
    if (m_ipMap != nullptr && m_shown == m_ipMap) {
        action(*m_ipMap);
    } else if (m_macMap != nullptr && m_shown == m_macMap) {
        action(*m_macMap);
    }
}

Address MatrixMapPanel::GetSelectedAddress() const {
    Address selected = EmptyAddressKey();
    WithShownMap([&](auto& map) { selected = map.GetSelectedAddress(); });
    return selected;
}

void MatrixMapPanel::OnLayer(wxCommandEvent& event) {
    const int32_t type = event.GetId() == ID_MATRIX_IP_MAP ? 0 : 1;
    // A click on the layer already shown changes nothing; OnUpdateUi keeps its button checked.
    if (type == m_settings.matrixType) {
        return;
    }
    // Holds back painting until the handler returns, so hiding, showing and laying out appear as
    // one step.
    wxWindowUpdateLocker frozen(this);
    Store([type](MatrixConfig& settings) { settings.matrixType = type; });
    wxWindow* next = type == 0 ? m_ipWindow : m_macWindow;
    m_shown->Hide();
    next->Show();
    // Must come before m_shown is reassigned, as the sizer finds its item by the old window.
    GetSizer()->Replace(m_shown, next);
    m_shown = next;
    Layout();
    // Changes of host count or tight mode reach only the map shown at that time, so the one
    // appearing now has to catch up.
    WithShownMap([](auto& map) { map.ApplyHostLimit(); });
}

void MatrixMapPanel::OnHostCount(wxCommandEvent&) {
    unsigned long count = 0;
    // An empty selection fails the conversion and is ignored. The upper limit keeps the cast to
    // uint32_t from cutting off digits where unsigned long has 64 bits.
    if (!m_hostCount->GetStringSelection().ToULong(&count) || count > UINT32_MAX) {
        return;
    }
    Store([count](MatrixConfig& settings) { settings.maxHostCount = uint32_t(count); });
    WithShownMap([](auto& map) { map.ApplyHostLimit(); });
}

void MatrixMapPanel::OnTrack(wxCommandEvent&) {
    // The new value is worked out once, outside the lambda, so that both copies in Store receive
    // the same one.
    const bool track = !m_settings.showTrack;
    Store([track](MatrixConfig& settings) { settings.showTrack = track; });
    WithShownMap([](auto& map) { map.Redraw(); });
}

void MatrixMapPanel::OnTight(wxCommandEvent&) {
    const bool tight = !m_settings.tightMode;
    Store([tight](MatrixConfig& settings) { settings.tightMode = tight; });
    // Tight mode changes the horizontal radius of the ellipse, so a repaint as in OnTrack would
    // not be enough.
    WithShownMap([](auto& map) { map.ApplyHostLimit(); });
}

void MatrixMapPanel::OnSave(wxCommandEvent&) {
    if (!ShownIsMap()) {
        return;
    }
    IGeneralConfig* general = GetGeneralConfig();
    const wxString folder = general != nullptr ? wxString(general->GetDefaultPath()) : wxString();
    wxFileDialog dialog(
        this, _("Save As"), folder, "matrix_map",
        _("PNG image (*.png)|*.png|JPEG image (*.jpg;*.jpeg)|*.jpeg|Bitmap image (*.bmp)|*.bmp"),
        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    // The folder is remembered as soon as the dialog is confirmed, even if writing the picture
    // fails afterwards.
    if (general != nullptr) {
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    SavePicture(dialog.GetPath(), dialog.GetFilterIndex());
}

// A known extension in the name decides the type, and the filter is used only without one.
// "map.BMP" is saved as BMP whatever the filter; "map" with filter 1 becomes "map.jpeg"; "map.v2"
// with filter 0 becomes "map.v2.png".
bool MatrixMapPanel::SavePicture(const wxString& path, int filterIndex) {
    if (!ShownIsMap()) {
        return false;
    }
    const wxString extension = wxFileName(path).GetExt().Lower();
    const PictureType* chosen = nullptr;
    for (const PictureType& entry : kPictureTypes) {
        // The test on other keeps a name without an extension from matching a type that has no
        // second one.
        if (extension == entry.extension || (*entry.other != '\0' && extension == entry.other)) {
            chosen = &entry;
        }
    }
    wxString target = path;
    if (chosen == nullptr) {
        // An index outside the table falls back to the first entry, PNG.
        chosen =
            &kPictureTypes[filterIndex >= 0 && filterIndex < int(std::size(kPictureTypes)) ? filterIndex : 0];
        target += wxString(".") + chosen->extension;
    }
    bool saved = false;
    wxString reason;
    {
        // The toolkit's own complaint is turned into the box below.
        wxLogNull quiet;
        // Cleared first, so that an error left by some earlier call is not reported as the reason.
        // If it is still 0 after a failure, the general text is used.
        errno = 0;
        WithShownMap([&](auto& map) { saved = map.SaveImage(target, chosen->type); });
        reason = errno != 0 ? wxSysErrorMsgStr(errno) : _("the picture could not be written");
    }
    // Stands outside the block above, so that logging works again while the box is open.
    if (!saved) {
        ShowMessageBox(this, wxString::Format(_("The picture cannot be saved to %s: %s."), target, reason),
                       "Tarvine", wxOK | wxICON_ERROR);
    }
    return saved;
}

void MatrixMapPanel::OnMakeFilter(wxCommandEvent&) {
    const Address selected = GetSelectedAddress();
    if (selected.kind == Address::NONE) {
        return;
    }
    auto* rule = new RuleDataAddress;
    rule->SetDirection(PAIR_EITHER);
    // The kind is cast straight to AddressType, so the two enumerations have to agree in their
    // numbers.
    rule->SetAddress1(static_cast<AddressType>(selected.kind), selected.ToString());
    FilterData filter;
    filter.AddRuleData(rule);
    // The filter lives on the stack, so the pointer is valid only until this call returns.
    DialogSeam::AddFilter(this, &filter, _("Add Filter"));
}

void MatrixMapPanel::OnJump(wxCommandEvent&) {
    const Address selected = GetSelectedAddress();
    if (selected.kind != Address::NONE && m_page != nullptr) {
        m_page->JumpToHost(selected);
    }
}

void MatrixMapPanel::OnMapDoubleClick(wxMouseEvent& event) {
    // Lets the other handlers of the double-click run as well.
    event.Skip();
    // OnJump does not read its event, so an empty one is enough. With no host selected it does
    // nothing.
    wxCommandEvent jump(wxEVT_TOOL, ID_MATRIX_JUMP);
    OnJump(jump);
}

void MatrixMapPanel::OnOptions(wxCommandEvent&) {
    DialogSeam::ShowOptions(wxGetTopLevelParent(this), _("Matrix Map"));
    // The dialog stores what it changed (and nothing on Cancel): take it all again,
    // but stay on the layer shown.
    if (const IGeneralConfig* general = GetGeneralConfig()) {
        const int32_t shownType = m_settings.matrixType;
        // Assigned in place: the maps keep their pointer to m_settings and see the new values
        // without being told.
        m_settings = general->GetMatrixConfig();
        // matrixType must go on describing m_shown, because OnLayer compares against it to decide
        // whether to switch.
        m_settings.matrixType = shownType;
    }
    SelectHostCount();
    // Ranked anew, sized and laid out for the new limit and tight mode.
    WithShownMap([](auto& map) { map.ApplyHostLimit(); });
}

void MatrixMapPanel::OnPause(wxCommandEvent&) {
    // Both maps are told, the hidden one too, so that changing the layer does not change the
    // paused state. The flag is not written to the configuration.
    m_paused = !m_paused;
    if (m_ipMap != nullptr) {
        m_ipMap->SetPaused(m_paused);
    }
    if (m_macMap != nullptr) {
        m_macMap->SetPaused(m_paused);
    }
}

void MatrixMapPanel::OnUpdateUi(wxUpdateUIEvent& event) {
    const bool map = ShownIsMap();
    switch (event.GetId()) {
        case ID_MATRIX_IP_MAP:
            // The layer buttons stay enabled even over a DisabledPanel; otherwise the user could
            // not switch to the other layer.
            event.Enable(true);
            event.Check(m_settings.matrixType == 0);
            break;
        case ID_MATRIX_MAC_MAP:
            event.Enable(true);
            event.Check(m_settings.matrixType != 0);
            break;
        case ID_MATRIX_TRACK:
            event.Enable(map);
            event.Check(m_settings.showTrack);
            break;
        case ID_MATRIX_TIGHT:
            event.Enable(map);
            event.Check(m_settings.tightMode);
            break;
        case ID_MATRIX_PAUSE:
            event.Enable(map);
            event.Check(m_paused);
            break;
        case ID_MATRIX_SAVE:
            event.Enable(map);
            break;
        case ID_MATRIX_MAKE_FILTER:
        case ID_MATRIX_JUMP:
            // Asked anew on each update, so the two buttons follow the selection without any
            // notice from the map.
            event.Enable(GetSelectedAddress().kind != Address::NONE);
            break;
        default:
            // Reached by the other identifiers of the bound range, which do not depend on a map
            // being shown.
            event.Enable(true);
            break;
    }
}
