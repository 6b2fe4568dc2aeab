/*
 * Lays out an overview page as rows of collapsible component frames, and loads, edits and saves
 * that layout. The page's vertical sizer holds the title bar first and then one horizontal sizer
 * per row; m_carried maps a row's sizer to the settings that could not be shown, and m_components
 * lists the shown windows that receive updates. Bar and menu events go to the CollapsePanel first,
 * which skips those the page must also see. Each layout change sets m_modified and ends in
 * Relayout, and the destructor stores the collected matrix if anything changed. The monitor
 * variant feeds its components from a timer instead of the page's refresh ticks.
 */
#include "gui/overview/OverviewPanel.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "basekit/VaeLogger.h"
#include "gui/base/PageContext.h"
#include "gui/base/PageType.h"
#include "gui/base/RootAccess.h"
#include "gui/base/UpdateEvent.h"
#include "gui/contributes/tooltips.h"
#include "gui/kit/FlatButton.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/TitleBar.h"
#include "gui/overview/AddComponentDlg.h"
#include "gui/overview/OverviewComponent.h"
#include "probecore/include/IConfigManager.h"

// Sent by a CollapseBar after its state changed. The frame shows or hides the component, then
// skips the event so that the page can lay itself out again.
wxDEFINE_EVENT(EVT_COMPONENT_COLLAPSE, wxCommandEvent);
wxDEFINE_EVENT(EVT_COMPONENT_EXPAND, wxCommandEvent);

namespace {

// Warnings of the options' list.
constexpr int kWarningReset = 19;
constexpr int kWarningDelete = 20;

// Null when there is no configuration manager; the page then starts without rows, and its
// destructor frees the collected layout instead of storing it.
IComponentConfig* ComponentConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetComponentConfig() : nullptr;
}

}  // namespace

// --- CollapseBar ---------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CollapseBar, wxWindow)
    EVT_PAINT(CollapseBar::OnPaint)
    EVT_ERASE_BACKGROUND(CollapseBar::OnEraseBackground)
    EVT_LEFT_DCLICK(CollapseBar::OnLeftDClick)
wxEND_EVENT_TABLE()

CollapseBar::CollapseBar(wxWindow* parent, const wxString& title, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_title(title) {
    // wxAutoBufferedPaintDC in OnPaint requires this style, which leaves the whole background to
    // the paint handler.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void CollapseBar::SetTitle(const wxString& title) {
    m_title = title;
    Refresh(false);
}

// Changes the drawn state only and sends no event, so the frame's constructor can apply the stored
// state without marking the page modified.
void CollapseBar::SetCollapsed(bool collapsed) {
    m_collapsed = collapsed;
    Refresh(false);
}

// Only the height is fixed; the sizer gives the width.
wxSize CollapseBar::DoGetBestSize() const { return wxSize(-1, 21); }

// Reports the state already held in m_collapsed, so callers set the new state first. Handlers have
// finished when this returns.
void CollapseBar::SendToggleEvent() {
    wxCommandEvent event(m_collapsed ? EVT_COMPONENT_COLLAPSE : EVT_COMPONENT_EXPAND, GetId());
    event.SetEventObject(this);
    GetEventHandler()->ProcessEvent(event);
}

void CollapseBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxColour back(212, 230, 252);
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    wxFont font = GetFont();
    font.MakeBold();
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(34, 68, 153));
    const wxSize size = GetClientSize();
    // A small triangle shows the state: down while expanded, right while collapsed.
    dc.SetBrush(wxBrush(wxColour(34, 68, 153)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int cy = size.y / 2;
    if (m_collapsed) {
        // With the bar 21 high, cy is 10 and the triangle runs through (7,5), (12,10) and (7,15).
        // Both triangles end left of x = 21, where the title begins.
        const wxPoint points[] = {{7, cy - 5}, {12, cy}, {7, cy + 5}};
        dc.DrawPolygon(3, points);
    } else {
        const wxPoint points[] = {{5, cy - 3}, {15, cy - 3}, {10, cy + 3}};
        dc.DrawPolygon(3, points);
    }
    const wxSize text = dc.GetTextExtent(m_title);
    // Centred vertically: text 15 high in a bar of 21 starts at y = 3. Text taller than the bar
    // starts at 0, so its top stays visible.
    dc.DrawText(m_title, 21, text.y < size.y ? (size.y - text.y) / 2 : 0);
}

void CollapseBar::OnLeftDClick(wxMouseEvent& event) {
    m_collapsed = !m_collapsed;
    Refresh(false);
    SendToggleEvent();
    event.Skip();
}

// --- CollapsePanel -------------------------------------------------------------

CollapsePanel::CollapsePanel(wxWindow* parent, ovComponent* component)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE),
      m_window(component->GetWindow()),
      m_component(component) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_bar = new CollapseBar(this, component->GetName());
    sizer->Add(m_bar, 0, wxEXPAND);
    // The component was created as a child of the page; it has to become a child of this frame
    // before the frame's sizer can place it.
    m_window->Reparent(this);
    sizer->Add(m_window, 1, wxEXPAND);
    SetSizer(sizer);
    // Sizers ignore hidden windows, so a collapsed frame is sized by its bar alone. The minimum
    // keeps a fixed-width component's frame at the same width in both states.
    if (!component->IsStretchable()) {
        m_bar->SetMinSize(wxSize(m_window->GetBestSize().x, m_bar->GetBestSize().y));
    }
    // The stored settings decide the first state. GetData makes defaults if the component was
    // created without settings.
    const bool shown = component->GetData()->IsShown();
    m_window->Show(shown);
    m_bar->SetCollapsed(!shown);
    Layout();
    Bind(EVT_COMPONENT_COLLAPSE, &CollapsePanel::OnCollapse, this);
    Bind(EVT_COMPONENT_EXPAND, &CollapsePanel::OnExpand, this);
    Bind(EVT_COMPONENT_CHANGED, &CollapsePanel::OnComponentChanged, this);
    m_bar->Bind(wxEVT_CONTEXT_MENU, &CollapsePanel::OnContextMenu, this);
    // A right click is turned into a context menu event in screen coordinates, with the bar as its
    // object because OnContextMenu accepts no other source. The click is not skipped, so it is not
    // processed further.
    m_bar->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& event) {
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, m_bar->GetId(), m_bar->ClientToScreen(event.GetPosition()));
        menu.SetEventObject(m_bar);
        OnContextMenu(menu);
    });
    Bind(wxEVT_MENU, &CollapsePanel::OnMenu, this);
}

// SetCollapsed alone would only redraw the bar; the toggle event is what makes OnCollapse or
// OnExpand hide or show the window and the page lay itself out.
void CollapsePanel::SetMinimized(bool minimized) {
    m_bar->SetCollapsed(minimized);
    m_bar->SendToggleEvent();
}

void CollapsePanel::OnCollapse(wxCommandEvent& event) {
    m_window->Hide();
    // The state is written straight into the component's settings, so CollectMatrix saves it with
    // the clone.
    m_component->GetData()->Show(false);
    Layout();
    // Skipped so that the event climbs on to the page, which marks the layout modified and
    // recomputes the rows.
    event.Skip();
}

void CollapsePanel::OnExpand(wxCommandEvent& event) {
    m_window->Show();
    m_component->GetData()->Show(true);
    Layout();
    event.Skip();
}

void CollapsePanel::OnContextMenu(wxContextMenuEvent& event) {
    if (event.GetEventObject() != m_bar) {
        event.Skip();
        return;
    }
    wxMenu menu;
    // The window's own shown flag is the state here, so exactly one of Minimize and Restore is
    // offered.
    if (m_window->IsShown()) {
        menu.Append(ID_OVERVIEW_MINIMIZE, _("Minimize"));
    } else {
        menu.Append(ID_OVERVIEW_RESTORE, _("Restore"));
    }
    menu.Append(ID_OVERVIEW_DELETE, _("Delete"));
    m_component->AppendMenuItems(&menu);
    // Popped up on the frame so the frame's entries reach it; OnMenu hands the
    // component's own entries to the component first.
    PopupMenu(&menu, ScreenToClient(event.GetPosition()));
}

void CollapsePanel::OnMenu(wxCommandEvent& event) {
    switch (event.GetId()) {
        case ID_OVERVIEW_MINIMIZE:
            SetMinimized(true);
            break;
        case ID_OVERVIEW_RESTORE:
            SetMinimized(false);
            break;
        case ID_OVERVIEW_DELETE:
            // Delete is the page's: it gets the frame as the event's object.
            event.SetEventObject(this);
            // Skipping lets the command climb to OverviewPanel::OnDeleteComponent, which finds the
            // frame to remove through the event object.
            event.Skip();
            break;
        default: {
            // The component's own entries: the menu pops up on the frame (a
            // minimised component's window is hidden), so they are handed down.
            // The copy must not climb back here.
            wxCommandEvent copy(event);
            copy.StopPropagation();
            // An event that the component's window itself sent is not handed back to it. Whatever
            // the component does not handle climbs on to the page.
            if (event.GetEventObject() == m_window || !m_window->GetEventHandler()->ProcessEvent(copy)) {
                event.Skip();
            }
            break;
        }
    }
}

// The title is asked for again because GetName is virtual and may depend on the settings. The
// event stops here; the page learns of the change from IsModified when it collects the layout.
void CollapsePanel::OnComponentChanged(wxCommandEvent&) { m_bar->SetTitle(m_component->GetName()); }

// --- OverviewPanel ---------------------------------------------------------------

wxBEGIN_EVENT_TABLE(OverviewPanel, wxScrolledWindow)
    EVT_PAGE_UPDATE(OverviewPanel::OnUpdate)
    EVT_SIZE(OverviewPanel::OnSize)
    EVT_BUTTON(ID_OVERVIEW_ADD, OverviewPanel::OnAddComponent)
    EVT_BUTTON(ID_OVERVIEW_RESET, OverviewPanel::OnReset)
    EVT_MENU(ID_OVERVIEW_DELETE, OverviewPanel::OnDeleteComponent)
wxEND_EVENT_TABLE()

OverviewPanel::OverviewPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxBORDER_THEME),
      m_page(page) {
    SetScrollRate(10, 10);
    KeepScrollBarsShown(this);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    SetSizer(new wxBoxSizer(wxVERTICAL));
    // Goes in before any row, so that the title bar stays the first item of the sizer; AllRows
    // starts looking at kFirstRow.
    CreateTitleBar();
    Bind(EVT_COMPONENT_COLLAPSE, &OverviewPanel::OnComponentToggled, this);
    Bind(EVT_COMPONENT_EXPAND, &OverviewPanel::OnComponentToggled, this);
    if (IComponentConfig* config = ComponentConfig()) {
        LoadRows(config->GetComponents(m_page->GetType()));
    }
    m_page->RegisterView(this);
    Relayout();
}

// The component frames still exist while this body runs, so their settings can be collected here.
// The matrix holds clones: it is either passed to the configuration or released, while each
// component deletes its own settings and the loop below deletes the carried ones.
OverviewPanel::~OverviewPanel() {
    bool componentModified = false;
    ComponentMatrix matrix = CollectMatrix(&componentModified);
    IComponentConfig* config = ComponentConfig();
    // m_modified covers changes to the layout; componentModified covers settings changed inside a
    // component that is still shown.
    if (config != nullptr && (m_modified || componentModified)) {
        config->SetComponents(m_page->GetType(), matrix);
    } else {
        IComponentConfig::ReleaseComponentMatrix(matrix);
    }
    for (auto& [row, carried] : m_carried) {
        for (auto& [column, data] : carried) {
            delete data;
        }
    }
}

wxString OverviewPanel::GetTitleText(int pageType) {
    wxString page;
    switch (pageType) {
        case PAGE_MONITOR:
            page = _("Monitor");
            break;
        case PAGE_CAPTURE:
            page = _("Capture");
            break;
        case PAGE_TRACE_FILE:
            page = _("Trace File");
            break;
        default:
            break;
    }
    return page + " " + _("Overview");
}

void OverviewPanel::CreateTitleBar() {
    auto* title = new TitleBar(this, GetTitleText(m_page->GetType()), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxBORDER_NONE);
    title->SetMinSize(wxSize(200, 26));
    const wxColour light(252, 253, 248);
    title->SetGradientColours(wxColour(189, 214, 96), light);
    title->SetTextColour(wxColour(100, 137, 0));
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    inner->AddStretchSpacer();
    wxFont font = GetFont();
    font.SetUnderlined(true);
    const struct {
        int id;
        wxString label;
        wxString tip;
    } buttons[] = {{ID_OVERVIEW_ADD, _("Add"), _("Add a component")},
                   {ID_OVERVIEW_RESET, _("Reset"), _("Reset to default")}};
    // The buttons are children of the title bar, but their click events are command events and
    // climb to this page's event table.
    for (const auto& spec : buttons) {
        auto* button = new FlatButton(title, spec.id, spec.label);
        button->SetBackgroundColour(light);
        button->SetFont(font);
        button->SetForegroundColour(*wxBLUE);
        SetTooltip(button, spec.tip);
        inner->Add(button, 0, wxALL | wxALIGN_BOTTOM, 2);
    }
    title->SetSizer(inner);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(title, 1, wxLEFT | wxRIGHT, 2);
    // Added without wxEXPAND: FitRows sets the width through the row's minimum size. Expanding
    // would stretch the title bar to the widest row and push its buttons out of view.
    GetSizer()->Add(row, 0);
}

void OverviewPanel::LoadRows(const ComponentMatrix& matrix) {
    Freeze();
    for (const std::vector<ComponentData*>& row : matrix) {
        AddRow(row);
    }
    Layout();
    Thaw();
}

// Builds one row from stored settings. Each entry is cloned, so the given matrix keeps its own
// objects, and the clone ends up owned either by its component or by m_carried.
void OverviewPanel::AddRow(const std::vector<ComponentData*>& row) {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    std::vector<CarriedComponent> carried;
    for (size_t column = 0; column < row.size(); ++column) {
        ComponentData* data = row[column]->Clone();
        ovComponent* component = nullptr;
        // Past the limit no component is tried, and the settings take the same carried path as a
        // failed creation. With 16 shown, a 17th is kept but not displayed.
        if (m_components.size() < kMaxOverviewComponents) {
            component = ComponentRegistry::Instance().Create(this, m_page, data);
            if (component == nullptr) {
                VaeLogger::AddLineV("Create component failed, component type = %d", static_cast<int>(data->GetType()));
            }
        }
        if (component == nullptr) {
            // Kept for the saved layout: a later program version may show it.
            carried.emplace_back(column, data);
            continue;
        }
        auto* frame = new CollapsePanel(this, component);
        m_components.push_back(component->GetWindow());
        sizer->Add(frame, component->IsStretchable() ? 1 : 0, wxALL, 2);
    }
    // Only a row that held no entries at all is dropped.
    if (sizer->IsEmpty() && carried.empty()) {
        delete sizer;
        return;
    }
    // A row of carried components only stays as an empty row (nothing shown).
    GetSizer()->Add(sizer, 0);
    // Keyed by the sizer's address, so the entry must not outlive the sizer.
    if (!carried.empty()) {
        m_carried[sizer] = std::move(carried);
    }
}

// Returns a copy of the row list, which lets callers remove rows from the page's sizer while they
// loop. Rows that hold nothing but carried components are included.
std::vector<wxBoxSizer*> OverviewPanel::AllRows() const {
    std::vector<wxBoxSizer*> rows;
    const wxSizerItemList& items = GetSizer()->GetChildren();
    for (size_t i = kFirstRow; i < items.size(); ++i) {
        if (auto* sizer = dynamic_cast<wxBoxSizer*>(items[i]->GetSizer())) {
            rows.push_back(sizer);
        }
    }
    return rows;
}

// Rows with at least one frame. The row numbers the add dialog uses count these, so GetRowSizes
// and AddComponent must both go through this list.
std::vector<wxBoxSizer*> OverviewPanel::ShownRows() const {
    std::vector<wxBoxSizer*> rows;
    for (wxBoxSizer* sizer : AllRows()) {
        for (wxSizerItem* item : sizer->GetChildren()) {
            if (dynamic_cast<CollapsePanel*>(item->GetWindow()) != nullptr) {
                rows.push_back(sizer);
                break;
            }
        }
    }
    return rows;
}

std::vector<std::vector<CollapsePanel*>> OverviewPanel::GetFrames() const {
    std::vector<std::vector<CollapsePanel*>> rows;
    for (wxBoxSizer* sizer : ShownRows()) {
        std::vector<CollapsePanel*> row;
        for (wxSizerItem* item : sizer->GetChildren()) {
            if (auto* frame = dynamic_cast<CollapsePanel*>(item->GetWindow())) {
                row.push_back(frame);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<int> OverviewPanel::GetRowSizes() const {
    std::vector<int> sizes;
    for (const auto& row : GetFrames()) {
        sizes.push_back(static_cast<int>(row.size()));
    }
    return sizes;
}

// Deep copy of the layout as it would be stored: settings of shown and carried components are
// cloned, and the caller owns every pointer in the result. componentModified may be null.
ComponentMatrix OverviewPanel::CollectMatrix(bool* componentModified) const {
    ComponentMatrix matrix;
    bool modified = false;
    // All rows are walked, not just the shown ones, so that rows with only carried components
    // survive saving.
    for (wxBoxSizer* sizer : AllRows()) {
        std::vector<ComponentData*> shown;
        for (wxSizerItem* item : sizer->GetChildren()) {
            if (auto* frame = dynamic_cast<CollapsePanel*>(item->GetWindow())) {
                ovComponent* component = frame->GetComponent();
                modified = modified || component->IsModified();
                shown.push_back(component->GetData()->Clone());
            }
        }
        std::vector<CarriedComponent> carried;
        if (auto found = m_carried.find(sizer); found != m_carried.end()) {
            for (const auto& [column, data] : found->second) {
                carried.emplace_back(column, data->Clone());
            }
        }
        // The merge works on columns of the stored row: frames at 0 and 1 with one carried at
        // column 1 are saved as frame, carried, frame.
        std::vector<ComponentData*> row = MergeCarried(shown, carried);
        if (!row.empty()) {
            matrix.push_back(std::move(row));
        }
    }
    if (componentModified != nullptr) {
        *componentModified = modified;
    }
    return matrix;
}

// Example: in a window 900 wide, a row that needs 1200 keeps 1200, while the title bar and a row
// that needs 500 are laid out at 900.
void OverviewPanel::FitRows() {
    Freeze();
    const int width = GetClientSize().x;
    // Every row is at least as wide as the window. A row whose components need
    // more keeps its own width and the page scrolls sideways for it; the other
    // rows and the title bar stay at the window's width, so Add and Reset stay in
    // view and the stretching components of narrower rows do not grow with it.
    for (wxSizerItem* item : GetSizer()->GetChildren()) {
        if (wxSizer* row = item->GetSizer()) {
            row->SetMinSize(wxSize(width, -1));
        }
    }
    Thaw();
}

void OverviewPanel::Relayout() {
    // The minimum widths have to be set first, because FitInside derives the scrollable area from
    // the sizer's minimum size.
    FitRows();
    FitInside();
    Layout();
    Refresh(false);
}

// Row and column count shown rows and frames. A row number past the end makes a new last row, and
// a column past the end appends. False means the limit was reached or creation failed, and the
// layout is then unchanged.
bool OverviewPanel::AddComponent(ComponentType type, size_t row, size_t column) {
    if (m_components.size() >= kMaxOverviewComponents) {
        return false;
    }
    ovComponent* component = ComponentRegistry::Instance().Create(this, m_page, type);
    if (component == nullptr) {
        VaeLogger::AddLineV("Create component failed (type=%d)!", static_cast<int>(type));
        return false;
    }
    auto* frame = new CollapsePanel(this, component);
    const std::vector<wxBoxSizer*> rows = ShownRows();
    wxBoxSizer* sizer = row < rows.size() ? rows[row] : nullptr;
    if (sizer == nullptr) {
        sizer = new wxBoxSizer(wxHORIZONTAL);
        GetSizer()->Add(sizer, 0);
    }
    // Columns count frames only; a row's carried components keep their own places.
    size_t index = 0;
    size_t frames = 0;
    for (wxSizerItem* item : sizer->GetChildren()) {
        // With three frames and column 1, the walk stops after the first item and inserts at index
        // 1; with column 9 it runs out and inserts at index 3, after the last frame.
        if (frames == column) {
            break;
        }
        ++index;
        frames += dynamic_cast<CollapsePanel*>(item->GetWindow()) != nullptr ? 1 : 0;
    }
    sizer->Insert(index, frame, component->IsStretchable() ? 1 : 0, wxALL, 2);
    // Appended in order of creation, not by position: the list serves the limit and the updates,
    // while the sizers hold the layout.
    m_components.push_back(component->GetWindow());
    m_modified = true;
    Relayout();
    return true;
}

void OverviewPanel::RemovePanel(CollapsePanel* frame) {
    for (wxBoxSizer* sizer : AllRows()) {
        // Detach takes the frame out of the sizer without destroying it, and returns false for a
        // row that does not hold it.
        if (sizer->Detach(frame)) {
            // A row that still has carried components keeps its sizer: m_carried refers to it by
            // address, and the row is needed when the layout is saved.
            if (sizer->IsEmpty() && m_carried.count(sizer) == 0) {
                GetSizer()->Remove(sizer);
            }
            break;
        }
    }
    Retire(frame);
}

// Callers take the window out of m_components first, so no update is sent to it while it waits to
// be destroyed.
void OverviewPanel::Retire(wxWindow* window) {
    window->Hide();
    // Until idle time destroys it (it may be running the handler that removed it),
    // it waits under the top-level window: a scrolled window moves every child of
    // its own when it scrolls, and GTK refuses to move a hidden one.
    if (wxWindow* top = wxGetTopLevelParent(this); top != nullptr && top != this) {
        window->Reparent(top);
    }
    wxTheApp->ScheduleForDestruction(window);
}

void OverviewPanel::DeleteComponent(CollapsePanel* frame) {
    // The component's window has to be looked up while the frame is still intact, before
    // RemovePanel schedules it for destruction.
    std::erase(m_components, frame->GetComponent()->GetWindow());
    RemovePanel(frame);
    m_modified = true;
    Relayout();
}

void OverviewPanel::RemoveAllRows() {
    for (wxBoxSizer* sizer : AllRows()) {
        for (wxSizerItem* item : sizer->GetChildren()) {
            if (wxWindow* window = item->GetWindow()) {
                Retire(window);
            }
        }
        // Carried settings have no component to free them, so they are deleted here. The map entry
        // goes before its key, the sizer, is destroyed.
        if (auto found = m_carried.find(sizer); found != m_carried.end()) {
            for (auto& [column, data] : found->second) {
                delete data;
            }
            m_carried.erase(found);
        }
        // False leaves the windows alone: Retire has already scheduled them, and destroying them
        // here could delete one whose handler is still running.
        sizer->Clear(false);
        GetSizer()->Remove(sizer);
    }
}

void OverviewPanel::ResetLayout() {
    Freeze();
    // Has to happen before LoadRows, as AddRow compares this list's size with the limit; leftover
    // entries would turn default components into carried ones.
    m_components.clear();
    RemoveAllRows();
    if (IComponentConfig* config = ComponentConfig()) {
        LoadRows(config->GetDefaultComponents(m_page->GetType()));
    }
    Thaw();
    // Set even if the defaults equal the old layout, so the reset is stored when the page closes.
    m_modified = true;
    Relayout();
}

void OverviewPanel::SendToComponents(UpdateEvent& event) {
    // Works on a copy, because a component's handler may add or remove components and so change
    // m_components during the loop.
    const std::vector<wxWindow*> components = m_components;
    for (wxWindow* window : components) {
        window->GetEventHandler()->ProcessEvent(event);
    }
}

void OverviewPanel::OnUpdate(UpdateEvent& event) { SendToComponents(event); }

void OverviewPanel::OnSize(wxSizeEvent& event) {
    // The row widths follow the client width, so they are recomputed on each resize. Skipping lets
    // the scrolled window do its own size handling.
    FitRows();
    FitInside();
    event.Skip();
}

// The frame has already updated its settings and shown or hidden its window, so the new heights
// are known here.
void OverviewPanel::OnComponentToggled(wxCommandEvent&) {
    m_modified = true;
    Relayout();
}

void OverviewPanel::OnAddComponent(wxCommandEvent&) {
    // AddComponent applies the same limit but only returns false; checking here tells the user
    // before the dialog opens.
    if (m_components.size() >= kMaxOverviewComponents) {
        ShowMessageBox(this,
                       wxString::Format(_("Too many components (should not more than %d)!"),
                                        static_cast<int>(kMaxOverviewComponents)),
                       "Tarvine", wxOK | wxICON_EXCLAMATION);
        return;
    }
    AddComponentDlg dialog(this, ComponentRegistry::Instance().List(m_page->GetType()), GetRowSizes());
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    // Negative values are raised to 0 before the cast. Cast directly, -1 would become a huge
    // size_t and mean a new last row or the last column.
    AddComponent(dialog.GetSelectedType(), static_cast<size_t>(std::max(dialog.GetRow(), 0)),
                 static_cast<size_t>(std::max(dialog.GetColumn(), 0)));
}

void OverviewPanel::OnReset(wxCommandEvent&) {
    if (!ShowWarning(this, kWarningReset, _("Reset overview components, are you sure?"),
                     wxYES_NO | wxICON_EXCLAMATION)) {
        return;
    }
    ResetLayout();
}

void OverviewPanel::OnDeleteComponent(wxCommandEvent& event) {
    // Only a command that CollapsePanel::OnMenu tagged with its frame gets past this; one with
    // another event object is ignored.
    auto* frame = dynamic_cast<CollapsePanel*>(event.GetEventObject());
    if (frame == nullptr) {
        return;
    }
    if (!ShowWarning(this, kWarningDelete, _("Delete component, are you sure?"), wxYES_NO | wxICON_EXCLAMATION)) {
        return;
    }
    DeleteComponent(frame);
}

// --- MonitorOverviewPnl -----------------------------------------------------------

MonitorOverviewPnl::MonitorOverviewPnl(wxWindow* parent, PageContext* page, wxWindowID id)
    : OverviewPanel(parent, page, id) {
    // Bound on the window itself, so these run before the base's table handler.
    Bind(wxEVT_PAGE_UPDATE, &MonitorOverviewPnl::OnMonitorUpdate, this);
    // Handles the ticks of the root's timer, which arrive here because the page registers itself
    // as a listener below.
    Bind(wxEVT_TIMER, &MonitorOverviewPnl::OnTimer, this);
    // The root holds listeners weakly: this page stops getting ticks when destroyed.
    if (RootAccess* root = RootAccess::Get()) {
        root->AddTimerListener(this);
    }
}

void MonitorOverviewPnl::OnMonitorUpdate(UpdateEvent& event) {
    // The page's refresh ticks are not forwarded: the root timer drives this page.
    if (event.m_reason == 1) {
        // The event is not skipped, so the base's OnUpdate does not run and the components receive
        // it once.
        SendToComponents(event);
    }
}

// Each tick becomes a new UpdateEvent sent directly to the components. It does not pass through
// OnMonitorUpdate, so the filter there does not apply to it.
void MonitorOverviewPnl::OnTimer(wxTimerEvent&) {
    UpdateEvent tick(0);
    SendToComponents(tick);
}
