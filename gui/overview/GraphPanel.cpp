/*
 * Builds a splitter that lists the enabled graphs in a tree and plots the selected one.
 * CreateTree() makes a plot model for each enabled graph and gives it to its tree item; selecting
 * an item passes the bare pointer through PlotPanel::SetModel() to the current chart. Page updates
 * reach OnUpdate(), which either resets all the models or lets PlotPanel::UpdateView() refresh the
 * shown one. The toolbar handlers change the panel's kind, zoom step and pause flag, and
 * OnUpdateTool() derives the tools' state from those members. Models live as long as their tree
 * items, so the current chart drops its model before the tree goes.
 */
#include "gui/overview/GraphPanel.h"

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <memory>

#include "gui/base/BitmapCache.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/PageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/MessagePanel.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/GraphCommandIds.h"
#include "gui/overview/GraphEditDlg.h"
#include "gui/overview/GraphFrame.h"
#include "gui/overview/GraphRules.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/TrendPlot.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"

namespace {

constexpr int kWarnGraphTip = 14;

// A tree item owning its graph's plot model.
class GraphTreeItem : public wxTreeItemData {
public:
    // Takes ownership, so the model must come from new and be deleted by nobody else.
    explicit GraphTreeItem(MyPlotModel* model) : m_model(model) {}
    MyPlotModel* Model() const { return m_model.get(); }

private:
    // The tree control deletes the item data together with its item, which frees the model;
    // pointers got from Model() end there too.
    std::unique_ptr<MyPlotModel> m_model;
};

// Dereferences the cache's answer at once, so name has to be a picture for which GetBitmap() gives
// a non-null pointer.
const wxBitmap& Picture(const char* name) {
    return *BitmapCache::Instance()->GetBitmap(name);
}

// The picture types of the save dialog's filters, with their extensions.
struct PictureType {
    wxBitmapType type;
    const char* extension;
};
// Indexed by the save dialog's filter index, so the order must match the wildcard string in
// OnSave(); a further type also needs the upper bound 2 in SaveChart() raised.
constexpr PictureType kPictureTypes[] = {
    {wxBITMAP_TYPE_PNG, "png"}, {wxBITMAP_TYPE_JPEG, "jpeg"}, {wxBITMAP_TYPE_BMP, "bmp"}};

}  // namespace

// --- PlotPanel ---------------------------------------------------------------------

PlotPanel::PlotPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxTAB_TRAVERSAL),
      m_zoomStep(kDefaultZoomStep) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Reads m_zoomStep for the zoom choice, which is why the initialiser list sets that member;
    // m_toolBar is null before this call.
    CreateToolBar();
    sizer->Add(m_toolBar, 0, wxEXPAND | wxBOTTOM, 1);
    m_trend = new TrendPlot(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    m_pie = new PiePlot(this, wxID_ANY);
    m_bar = new BarPlot(this, wxID_ANY);
    // Only the curve chart goes into the sizer; the other two wait hidden until ShowKind() swaps
    // one into its place.
    m_pie->Hide();
    m_bar->Hide();
    // Has to be set before ApplyOptions(), which repaints through m_current.
    m_current = m_trend;
    sizer->Add(m_trend, 2, wxEXPAND);
    SetSizer(sizer);
    ApplyOptions();

    // One handler serves the whole id range, so the three kind ids must be consecutive and in
    // PlotKind order.
    Bind(wxEVT_TOOL, &PlotPanel::OnKind, this, ID_PLOT_CURVE, ID_PLOT_PIE);
    Bind(wxEVT_TOOL, &PlotPanel::OnZoom, this, ID_PLOT_ZOOM_IN);
    Bind(wxEVT_TOOL, &PlotPanel::OnZoom, this, ID_PLOT_ZOOM_OUT);
    // The choice is a child of the toolbar; its command event propagates up to this panel.
    Bind(wxEVT_CHOICE, &PlotPanel::OnZoom, this, ID_PLOT_ZOOM_CHOICE);
    Bind(wxEVT_TOOL, &PlotPanel::OnPause, this, ID_PLOT_PAUSE);
    Bind(wxEVT_TOOL, &PlotPanel::OnSave, this, ID_PLOT_SAVE);
    Bind(wxEVT_TOOL, &PlotPanel::OnOptions, this, ID_PLOT_OPTIONS);
    Bind(wxEVT_TOOL, &PlotPanel::OnInfo, this, ID_PLOT_INFO);
    // The handler sees only ids between these two, so an id that its switch is to govern must lie
    // in this range.
    Bind(wxEVT_UPDATE_UI, &PlotPanel::OnUpdateTool, this, ID_PLOT_ZOOM_CHOICE, ID_PLOT_INFO);
}

void PlotPanel::CreateToolBar() {
    m_toolBar = new wxAuiToolBar(this, ID_PLOT_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    m_toolBar->SetFont(GetFont());
    m_toolBar->SetToolBitmapSize(Picture("chart_bar.png").GetSize());
    m_toolBar->AddTool(ID_PLOT_CURVE, wxString(), Picture("chart_curve.png"), _("Curve Chart"), wxITEM_CHECK);
    m_toolBar->AddTool(ID_PLOT_BAR, wxString(), Picture("chart_bar.png"), _("Bar Chart"), wxITEM_CHECK);
    m_toolBar->AddTool(ID_PLOT_PIE, wxString(), Picture("chart_pie.png"), _("Pie Chart"), wxITEM_CHECK);
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(ID_PLOT_SAVE, wxString(), Picture("picture_save.png"), _("Save Graph"));
    m_toolBar->AddTool(ID_PLOT_OPTIONS, wxString(), Picture("option.png"), _("Options"));
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(ID_PLOT_ZOOM_IN, wxString(), Picture("zoom_in.png"), _("Zoom In"));
    m_toolBar->AddTool(ID_PLOT_ZOOM_OUT, wxString(), Picture("zoom_out.png"), _("Zoom Out"));
    m_zoomChoice = new wxChoice(m_toolBar, ID_PLOT_ZOOM_CHOICE, wxDefaultPosition, wxSize(80, -1));
    for (int step = 0; step < kZoomStepCount; ++step) {
        m_zoomChoice->Append(ZoomLabel(step));
    }
    // Selects by index, which works only once the labels are in; entry index and zoom step are the
    // same number.
    m_zoomChoice->SetSelection(m_zoomStep);
    m_toolBar->AddControl(m_zoomChoice);
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(ID_PLOT_PAUSE, wxString(), Picture("pause.png"), _("Pause"), wxITEM_CHECK);
    m_toolBar->AddTool(ID_PLOT_INFO, wxString(), Picture("information.png"), _("Graph Information"));
    // Matches the initial m_kind, PLOT_CURVE.
    m_toolBar->ToggleTool(ID_PLOT_CURVE, true);
    // Lays out the tools, so it comes after the last one is added.
    m_toolBar->Realize();
}

// Hands the model to the current chart only; ShowKind() gives it to another chart when that one is
// swapped in. The panel keeps a bare pointer, so the owner must set another model or null before
// deleting this one.
void PlotPanel::SetModel(MyPlotModel* model) {
    m_model = model;
    m_current->SetModel(model);
}

void PlotPanel::UpdateView() {
    if (m_paused || m_model == nullptr) {
        return;
    }
    // The model is brought up to date first, since the chart draws from it.
    m_model->Update();
    m_current->UpdatePlot();
}

void PlotPanel::ResetView() {
    m_current->ResetView();
}

void PlotPanel::ShowKind(PlotKind kind) {
    // The casts give the branches of the conditional one common type; a kind other than bar or pie
    // falls to the curve chart.
    Plot* next = kind == PLOT_BAR ? static_cast<Plot*>(m_bar) : kind == PLOT_PIE ? static_cast<Plot*>(m_pie) : m_trend;
    m_kind = kind;
    if (next != m_current) {
        m_current->Hide();
        next->Show();
        // Replace() looks for the window now in the sizer, so m_current may change only
        // afterwards. The new chart inherits the sizer item's proportion and expand flag.
        GetSizer()->Replace(m_current, next, false);
        Layout();
        m_current = next;
    }
    // The incoming chart may still hold the model of a graph shown earlier, or none.
    m_current->SetModel(m_model);
    // Sets all three check tools even if the kind is unchanged: a click on the pressed tool has
    // just released it, and this presses it again. For PLOT_BAR (1) only ID_PLOT_CURVE + 1
    // compares equal.
    for (int id = ID_PLOT_CURVE; id <= ID_PLOT_PIE; ++id) {
        m_toolBar->ToggleTool(id, id - ID_PLOT_CURVE == kind);
    }
    m_toolBar->Refresh(false);
}

void PlotPanel::SetZoomStep(int step) {
    // The valid steps are 0 to 8: 12 becomes 8 (400%, factor 4.0), and -1, a choice without a
    // selection, becomes 0.
    m_zoomStep = std::clamp(step, 0, kZoomStepCount - 1);
    // Selecting from code raises no wxEVT_CHOICE, so OnZoom() is not entered again.
    m_zoomChoice->SetSelection(m_zoomStep);
    m_current->SetZoom(ZoomFactor(m_zoomStep));
}

// Sets the flag and presses or releases the tool to match. Resuming draws nothing by itself; the
// next UpdateView() does.
void PlotPanel::SetPaused(bool paused) {
    m_paused = paused;
    m_toolBar->ToggleTool(ID_PLOT_PAUSE, paused);
    m_toolBar->Refresh(false);
}

bool PlotPanel::SaveChart(wxString& path, int filterIndex) {
    if (m_model == nullptr) {
        return false;
    }
    // Clamped to the table, so -1 gives PNG and 7 gives BMP.
    const PictureType& type = kPictureTypes[std::clamp(filterIndex, 0, 2)];
    wxFileName name(path);
    // Any extension counts: with filter 0, "load" becomes "load.png", while "load.old" keeps its
    // name and is still written as PNG.
    if (!name.HasExt()) {
        name.SetExt(type.extension);
    }
    // Written back so that the caller can name the file actually tried.
    path = name.GetFullPath();
    // The caller tells a failure in words of its own.
    wxLogNull quiet;
    return m_current->SaveImage(path, type.type);
}

void PlotPanel::ApplyOptions() {
    IGeneralConfig* general = GetGeneralConfig();
    const PlotConfig config = general != nullptr ? general->GetPlotConfig() : PlotConfig();
    // The hidden charts get the options as well, since ShowKind() does not apply them when it
    // brings a chart in.
    for (Plot* chart : {static_cast<Plot*>(m_trend), static_cast<Plot*>(m_bar), static_cast<Plot*>(m_pie)}) {
        ApplyPlotConfig(*chart, config);
    }
    m_current->Refresh(false);
}

void PlotPanel::OnKind(wxCommandEvent& event) {
    // The offset from the first id is the kind: the third id gives 2, PLOT_PIE.
    ShowKind(static_cast<PlotKind>(event.GetId() - ID_PLOT_CURVE));
}

void PlotPanel::OnZoom(wxCommandEvent& event) {
    int step = m_zoomStep;
    if (event.GetId() == ID_PLOT_ZOOM_CHOICE) {
        step = m_zoomChoice->GetSelection();
    } else if (event.GetId() == ID_PLOT_ZOOM_IN) {
        step = std::min(step + 1, kZoomStepCount - 1);
    } else {
        step = std::max(step - 1, 0);
    }
    // All three controls end here, which keeps the member, the choice and the chart in step.
    // Zooming in at step 6 gives 7; at step 8 it stays 8.
    SetZoomStep(step);
}

void PlotPanel::OnPause(wxCommandEvent& event) {
    // The click has already toggled the tool, so only the flag needs storing.
    m_paused = event.IsChecked();
}

void PlotPanel::OnSave(wxCommandEvent&) {
    if (m_model == nullptr) {
        return;
    }
    IGeneralConfig* general = GetGeneralConfig();
    // The filters stand in the order of kPictureTypes, because SaveChart() looks the chosen index
    // up there.
    wxFileDialog dialog(this, _("Save As"), general != nullptr ? wxString(general->GetDefaultPath()) : wxString(),
                        GraphPictureName(m_model->GetTitle()),
                        "PNG image (*.png)|*.png|JPEG image (*.jpg;*.jpeg)|*.jpeg|Bitmap image (*.bmp)|*.bmp",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    // The folder is remembered once the user confirms, whether or not the picture can then be
    // written.
    if (general != nullptr) {
        general->SetDefaultPath(dialog.GetDirectory().ToStdWstring());
    }
    wxString path = dialog.GetPath();
    if (path.empty()) {
        path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    }
    if (!SaveChart(path, dialog.GetFilterIndex())) {
        ShowMessageBox(this, wxString::Format(_("The picture could not be written to %s."), path), "Tarvine",
                       wxOK | wxICON_ERROR);
    }
}

void PlotPanel::OnOptions(wxCommandEvent&) {
    DialogSeam::ShowOptions(wxGetTopLevelParent(this), _("Graphs"));
    // Cancel leaves the stored options as they were: applying them again is harmless.
    ApplyOptions();
}

void PlotPanel::OnInfo(wxCommandEvent&) {
    if (m_model == nullptr) {
        return;
    }
    GraphInfoDlg dialog(this, _("Graph Information"), m_model);
    dialog.ShowModal();
}

// wxWidgets sends these events while the interface idles, so the tools follow the members and the
// setters need not enable or disable anything.
void PlotPanel::OnUpdateTool(wxUpdateUIEvent& event) {
    const bool curve = m_current == m_trend;
    switch (event.GetId()) {
        case ID_PLOT_CURVE:
        case ID_PLOT_BAR:
        case ID_PLOT_PIE:
            event.Check(event.GetId() - ID_PLOT_CURVE == m_kind);
            event.Enable(m_model != nullptr);
            break;
        case ID_PLOT_SAVE:
        case ID_PLOT_INFO:
            event.Enable(m_model != nullptr);
            break;
        // Zooming is offered for the curve chart alone. At step 8 the test 8 < 8 fails and Zoom In
        // is greyed; at step 0 Zoom Out is.
        case ID_PLOT_ZOOM_IN:
            event.Enable(curve && m_zoomStep < kZoomStepCount - 1);
            break;
        case ID_PLOT_ZOOM_OUT:
            event.Enable(curve && m_zoomStep > 0);
            break;
        case ID_PLOT_ZOOM_CHOICE:
            event.Enable(curve);
            break;
        // Stays usable without a model, as the flag belongs to the panel and outlasts a change of
        // graph.
        case ID_PLOT_PAUSE:
            event.Check(m_paused);
            event.Enable(true);
            break;
        default:
            event.Enable(true);
            break;
    }
}

// --- GraphPanel --------------------------------------------------------------------

GraphPanel::GraphPanel(wxWindow* parent, PageContext* page, wxWindowID id)
    : wxSplitterWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxCLIP_CHILDREN,
                       "splitter"),
      m_page(page) {
    m_plot = new PlotPanel(this);
    if (m_page != nullptr) {
        m_page->RegisterView(this);
    }
    wxWindow* left = CreateTree();
    SplitVertically(left, m_plot, 210);
    // Resizing the window changes the width of the chart only; the tree keeps its own.
    SetSashGravity(0.0);
    // A minimum above zero keeps the user from dragging the sash to the edge and so removing a
    // pane.
    SetMinimumPaneSize(5);
    Bind(wxEVT_PAGE_UPDATE, &GraphPanel::OnUpdate, this);
    Bind(wxEVT_TREE_SEL_CHANGED, &GraphPanel::OnSelChanged, this, ID_GRAPH_TREE);
    // The first graph is shown at once.
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
    if (first.IsOk()) {
        m_tree->SelectItem(first);
        m_plot->SetModel(ModelOf(first));
    }
}

// Runs before the base destructor destroys the child windows, so the tree, its models and the
// charts still exist here.
GraphPanel::~GraphPanel() {
    // The tree's items own the models the charts point to.
    m_plot->SetModel(nullptr);
}

// Reads the configuration just once, so graphs enabled later do not appear in this tree. The tip
// is made only if a row was coloured; otherwise m_tip stays null.
wxWindow* GraphPanel::CreateTree() {
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxTAB_TRAVERSAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_tree = new wxTreeCtrl(panel, ID_GRAPH_TREE, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_NONE);
    sizer->Add(m_tree, 1, wxEXPAND);
    auto* images = new wxImageList(16, 16, true, 1);
    images->Add(Picture("chart_pie.png"));
    // Passes ownership of the list to the tree, which deletes it.
    m_tree->AssignImageList(images);
    const wxTreeItemId root = m_tree->AddRoot("Root");
    IVaEngine* engine = m_page != nullptr ? m_page->GetEngine() : nullptr;
    bool coloured = false;
    if (IGraphConfig* config = ConfiguredGraphs()) {
        for (const GraphSetting& graph : config->GetGraphs()) {
            if (!graph.enable) {
                continue;
            }
            auto* model = new MyPlotModel(engine, graph);
            // From here on the item owns the model; the raw pointer stays good because the item
            // remains in the tree.
            const wxTreeItemId item = m_tree->AppendItem(root, wxString(graph.graphName), 0, 0, new GraphTreeItem(model));
            // Compares the model's count with the configured statistics: of 4, a count of 4 leaves
            // the row plain, 2 makes it yellow and 0 red.
            const wxColour colour = CoverageColour(CoverageOf(model->GetCount(), graph.statistics.size()));
            if (colour.IsOk()) {
                m_tree->SetItemBackgroundColour(item, colour);
                coloured = true;
            }
        }
    }
    if (coloured) {
        m_tip = new MessagePanel(panel, false,
                                 _("Do you know?\n1. The graphs with red background colour mean that all modules "
                                   "their statistics belongs to are disabled. \n2. The graphs with yellow "
                                   "background colour mean that part of modules their statistics belongs to are "
                                   "disabled."),
                                 kWarnGraphTip);
        sizer->Add(m_tip, 0, wxEXPAND);
    }
    panel->SetSizer(sizer);
    return panel;
}

MyPlotModel* GraphPanel::ModelOf(const wxTreeItemId& item) const {
    // The cast yields null both for missing data, as on the root, and for data of another class.
    auto* data = item.IsOk() ? dynamic_cast<GraphTreeItem*>(m_tree->GetItemData(item)) : nullptr;
    return data != nullptr ? data->Model() : nullptr;
}

std::vector<MyPlotModel*> GraphPanel::GetModels() const {
    std::vector<MyPlotModel*> models;
    wxTreeItemIdValue cookie;
    // The cookie carries the position between calls, so the root's children must not change during
    // the walk.
    for (wxTreeItemId item = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie); item.IsOk();
         item = m_tree->GetNextChild(m_tree->GetRootItem(), cookie)) {
        if (MyPlotModel* model = ModelOf(item)) {
            models.push_back(model);
        }
    }
    return models;
}

void GraphPanel::OnUpdate(UpdateEvent& event) {
    // Reason 1 is a reset; any other reason is a tick, which UpdateView() ignores while paused.
    if (event.m_reason == 1) {
        // Every graph's data goes, paused or not, shown or not.
        for (MyPlotModel* model : GetModels()) {
            model->Reset();
        }
        // Comes after the models are reset, so that the repaint finds them already cleared.
        m_plot->ResetView();
        return;
    }
    m_plot->UpdateView();
}

void GraphPanel::OnSelChanged(wxTreeEvent& event) {
    // An item without a model leaves the present graph on show.
    if (MyPlotModel* model = ModelOf(event.GetItem())) {
        m_plot->SetModel(model);
    }
}
