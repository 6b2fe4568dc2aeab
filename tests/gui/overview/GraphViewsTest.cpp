// The graph views on the real engine: the manager over the monitor's registry (a
// statistic picked through the dialog seam, the editor's refusals and a refused
// edit reopening with its entries, duplicates, the Enabled box, import at the
// limit, Export All of unsaved edits, no monitor), the "Graphs" view over a
// post-analysed trace (row colours and tip, zoom limits, kinds, pause, reset,
// information, pictures) and the graph component on an overview page.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/DisabledPanel.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/UpdateEvent.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/MessagePanel.h"
#include "gui/overview/BarPlot.h"
#include "gui/overview/ComponentGraph.h"
#include "gui/overview/GraphCommandIds.h"
#include "gui/overview/GraphEditDlg.h"
#include "gui/overview/GraphFrame.h"
#include "gui/overview/GraphPanel.h"
#include "gui/overview/MyPlotModel.h"
#include "gui/overview/OverviewComponent.h"
#include "gui/overview/OverviewPanel.h"
#include "gui/overview/TrendPlot.h"
#include "probecore/config/GraphConfigLocal.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/ComponentDataGraph.h"
#include "probecore/include/IComponentConfig.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"
#include "probecore/include/IRegisterMgr.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

using guitest::kCaptures;

// Answers the toolkit's native dialogs without showing them: message boxes with OK
// (keeping their texts), file dialogs with the next queued path (Cancel when none).
// Other dialogs are shown as usual, for a ModalAnswer.
class NativeAnswers : public wxModalDialogHook {
public:
    // From here on, each modal dialog of the process passes through Enter before it is shown, so
    // the object must be created before the command that opens the dialog.
    NativeAnswers() { Register(); }
    // The toolkit keeps a plain pointer to the hook, which would dangle if the object went away
    // while still registered.
    ~NativeAnswers() override { Unregister(); }

    // Texts in the order they were asked for. Tests clear the list between phases in order to
    // count the boxes of one step.
    std::vector<wxString> messages;
    // Used first in, first out, one path for each file dialog, so a test queues a path right
    // before the command that will ask for it.
    std::deque<wxString> paths;

protected:
    // A result other than wxID_NONE makes ShowModal return that value at once, without a window.
    // wxID_NONE lets the dialog run as usual, which is how the editor and the picker reach a
    // ModalAnswer.
    int Enter(wxDialog* dialog) override {
        if (auto* message = dynamic_cast<MessageDialogEx*>(dialog)) {
            messages.push_back(message->GetMessage());
            return wxID_OK;
        }
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            if (paths.empty()) {
                return wxID_CANCEL;
            }
            // The path has to be in the dialog before OK is returned, because the caller reads it
            // from there afterwards.
            file->SetPath(paths.front());
            paths.pop_front();
            return wxID_OK;
        }
        return wxID_NONE;
    }
    // The base class declares this as pure virtual, so it must exist even though there is nothing
    // to undo.
    void Exit(wxDialog*) override {}
};

// Fields not named here keep the defaults of GraphSetting. The tests rely on two of them: the
// graph is enabled, and a second default interval of 1 marks a graph that was not edited.
GraphSetting MakeGraph(const std::wstring& name, std::vector<PersistentID> statistics, int32_t interval = 1) {
    GraphSetting graph;
    graph.graphName = name;
    graph.statistics = std::move(statistics);
    graph.interval = interval;
    return graph;
}

// The module root on the test's folder with the program's default graphs.
class GraphEngine : public ::testing::Test {
protected:
    // The order matters: the file of default graphs must lie in the program folder before the
    // module root is initialized on it, and the configuration must be handed to the user interface
    // before a window asks for it.
    void SetUp() override {
        const std::string config = guitest::TestHome() + "program/config";
        wxFileName::Mkdir(config, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        ASSERT_TRUE(wxCopyFile(TARVINE_SOURCE_DIR "/probecore/config/data/graph.dft", config + "/graph.dft"));
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        SetConfigManager(IModuleRoot::GetConfigManager());
        // The pointer belongs to the module root and is valid until TearDown releases that root.
        graphs = IModuleRoot::GetConfigManager()->GetGraphConfig();
        ASSERT_NE(graphs, nullptr);
        // Later tests look up default graphs such as "Packets" by name, so an empty list would
        // make their failures misleading.
        ASSERT_FALSE(graphs->GetGraphs().empty());
        // Adding statistics goes through the seam; the picker answers with m_pick.
        DialogSeam::SetPickStatistic([this](wxWindow*, const wxString& title, IRegisterMgr* registry,
                                            PersistentID& statistic) {
            // Records how often and with which title the picker was asked for. The lambda captures
            // the fixture, and so TearDown must take it out again.
            ++picks;
            pickTitle = title;
            EXPECT_NE(registry, nullptr);
            EXPECT_TRUE(statistic.mod.empty()) << "no initial statistic";
            statistic = pick;
            // A pick without a module name acts as a cancelled picker, which is the state a test
            // starts in until it sets one.
            return !pick.mod.empty();
        });
    }
    void TearDown() override {
        // Managers left open by a test are closed here. Destroying a top-level window is deferred
        // by the toolkit, so the list can be walked while its windows are being marked.
        for (wxWindow* window : wxTopLevelWindows) {
            if (dynamic_cast<GraphFrame*>(window) != nullptr) {
                window->Destroy();
            }
        }
        // Lets the deferred deletions happen now, while the configuration and the engine the
        // frames use still exist.
        guitest::Settle();
        // The page holds pointers to the engines of the trace, so it goes before the module root
        // that supplied the trace.
        page.reset();
        DialogSeam::SetPickStatistic(nullptr);
        // Monitoring is stopped while its objects still exist. The user interface then drops its
        // configuration pointer, and the root is released last.
        if (IMonitorObj* monitor = IModuleRoot::GetMonitorObj()) {
            monitor->Stop();
        }
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }

    // The owner filled with view alone, laid out.
    void FillOwner(wxWindow* view) {
        // The owner takes over the sizer and deletes an earlier one. Tests that destroy their view
        // first call SetSizer(nullptr), so that no layout refers to it.
        owner->SetSizer(new wxBoxSizer(wxVERTICAL));
        owner->GetSizer()->Add(view, 1, wxEXPAND);
        owner->Layout();
    }

    // Monitoring on the loopback pseudo adapter: a registry, no packets.
    IRegisterMgr* StartMonitor() {
        AdapterInfo loopback;
        loopback.name = "Loopback adapter";
        loopback.description = "Tarvine loopback adapter";
        loopback.type = AdapterInfo::LOOPBACK;
        IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
        // The tests run from left to right: the engine is asked for only after Start has
        // succeeded.
        if (monitor == nullptr || !monitor->Start(loopback, true) || monitor->GetVaEngine() == nullptr) {
            ADD_FAILURE() << "the monitor did not start";
            return nullptr;
        }
        return monitor->GetVaEngine()->GetRegisterMgr();
    }
    // The first statistic of a registry, as the picker would give it.
    static PersistentID FirstStatistic(IRegisterMgr* registry, size_t index = 0) {
        std::vector<std::pair<uint32_t, std::wstring>> statistics;
        registry->GetStatistics(statistics);
        PersistentID pid;
        EXPECT_GT(statistics.size(), index);
        EXPECT_TRUE(registry->ConvertToPersistentID(statistics.at(index).first, pid));
        return pid;
    }
    // A post-analysed trace and its page.
    void LoadTrace(const std::string& capture) {
        const std::string path = guitest::TestHome() + capture;
        // Works on a copy in the test's folder, so whatever is written beside or into the trace
        // leaves the shared capture as it was.
        ASSERT_TRUE(wxCopyFile(kCaptures + capture, path));
        ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
        ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u) << path;
        ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
        // Made after the post-analysis, so a view built on the page finds finished statistics and
        // needs no further packets.
        page = std::make_unique<TracePageContext>(path, PAGE_TRACE_FILE, file->GetVaEngine(),
                                                  file->GetDissectEngine());
        page->SetTraceFileObj(file);
    }
    // Settling lets the new frame be laid out and its list filled before a test looks at it.
    GraphFrame* OpenManager() {
        GraphFrame* frame = ShowGraphFrame(owner.get());
        guitest::Settle();
        return frame;
    }
    // Sends the command straight to the window's handlers and ignores whether the button is
    // enabled. The call returns after the handler has finished, including any modal dialog, so
    // answers must be in place beforehand.
    static void Command(wxWindow* window, int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        window->GetEventHandler()->ProcessEvent(event);
    }
    // Asks the window's update handler in the same way the toolkit does before it draws a button,
    // so no real toolbar or menu state is needed.
    static bool Enabled(wxWindow* window, int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    }
    // The row holds for the model's present search and sort. After a change to the list it has to
    // be looked up again. A missing name gives -1, which must not reach SelectRows.
    static int RowOf(GraphFrame* frame, const std::wstring& name) {
        const auto& rows = frame->GetModel()->Rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].graphName == name) {
                return int(i);
            }
        }
        return -1;
    }
    // Replaces the whole selection, so rows selected earlier do not stay in it.
    static void SelectRows(GraphFrame* frame, const std::vector<int>& rows) {
        wxDataViewItemArray items;
        for (int row : rows) {
            items.push_back(frame->GetModel()->GetItem(unsigned(row)));
        }
        frame->GetList()->SetSelections(items);
    }

    guitest::TestFrame owner{wxSize(900, 600), "owner"};
    // Not owned: the configuration of the module root, shared by the tests and the windows under
    // test.
    IGraphConfig* graphs = nullptr;
    std::unique_ptr<TracePageContext> page;
    // What the picker answers with. Left empty, it answers as if cancelled.
    PersistentID pick;
    int picks = 0;
    wxString pickTitle;
};

// Add runs picker, then editor, then configuration. Duplicate skips the picker and starts with the
// editor.
TEST_F(GraphEngine, ManagerAddsThroughThePickerAndRefusesASecondCopy) {
    IRegisterMgr* registry = StartMonitor();
    ASSERT_NE(registry, nullptr);
    pick = FirstStatistic(registry);
    // The manager proposes this text as the title of a new graph, so it is read from the registry
    // and not written out here.
    const wxString fullName = registry->GetStatisticFullName(pick);
    ASSERT_FALSE(fullName.empty());
    GraphFrame* frame = OpenManager();
    ASSERT_NE(frame, nullptr);
    // A second call must give back the open frame, since two managers over one list would each
    // show changes the other does not know of.
    EXPECT_EQ(ShowGraphFrame(owner.get()), frame) << "one manager over one parent";
    EXPECT_EQ(frame->GetRegistry(), registry);
    EXPECT_FALSE(frame->GetMonitorNote()->IsShown());
    EXPECT_TRUE(Enabled(frame, ID_EDIT_ADD));
    EXPECT_FALSE(Enabled(frame, ID_EDIT_EDIT)) << "nothing selected";
    // The defaults come from a data file, so the checks below count from this number and not from
    // a fixed one.
    const size_t stored = graphs->GetGraphs().size();
    EXPECT_EQ(frame->GetModel()->Rows().size(), stored);

    // Add: the picked statistic names the graph; the editor keeps the user's title.
    NativeAnswers native;
    int edits = 0;
    {
        // The function runs while the dialog is modal, inside the Command call below. The block
        // limits its life, so that the duplicate rounds can install their own answer.
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            auto& editor = dynamic_cast<GraphEditDlg&>(shown);
            ++edits;
            EXPECT_EQ(editor.GetTitle(), "Statistic options");
            EXPECT_EQ(editor.GetGeneralPage()->GetTitleCtrl()->GetValue(), fullName);
            EXPECT_EQ(editor.GetStatisticPage()->GetList()->GetStatistics(), std::vector<PersistentID>{pick});
            EXPECT_EQ(editor.GetStatisticPage()->GetList()->RowText(0), fullName);
            // Title and interval are changed from what was proposed, so that the stored graph
            // shows whether the editor's entries or the proposal were saved.
            editor.GetGeneralPage()->GetTitleCtrl()->SetValue("Loopback");
            editor.GetGeneralPage()->GetIntervalCtrl()->SetValue(5);
            guitest::ExpectDialogWhole(guitest::LookAtDialog(editor, "graph_editor"));
            guitest::PressButton(&editor, wxID_OK);
        });
        Command(frame, ID_EDIT_ADD);
    }
    // One pick and one editor mean that nothing was refused on the way and the editor did not come
    // back.
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(pickTitle, "Pick a Statistic");
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(graphs->GetGraphs().size(), stored + 1);
    EXPECT_EQ(graphs->GetGraphs().back().graphName, L"Loopback");
    EXPECT_EQ(graphs->GetGraphs().back().interval, 5);
    ASSERT_EQ(frame->GetModel()->Rows().size(), stored + 1);
    EXPECT_TRUE(frame->GetNotice()->IsShown()) << "the changed notice";

    // Duplicate proposes " (copy)"; a second copy under that name is refused and the
    // editor comes back until the name is changed.
    const int row = RowOf(frame, L"Loopback");
    ASSERT_GE(row, 0);
    SelectRows(frame, {row});
    EXPECT_TRUE(Enabled(frame, ID_EDIT_DUPLICATE));
    // In round 0 the proposed name is free and OK stores it. In round 1 the same proposal is
    // taken: the first OK brings the message, the editor is shown a second time, and Cancel ends
    // it.
    for (int round = 0; round < 2; ++round) {
        edits = 0;
        native.messages.clear();
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            auto& editor = dynamic_cast<GraphEditDlg&>(shown);
            ++edits;
            EXPECT_EQ(editor.GetGeneralPage()->GetTitleCtrl()->GetValue(), "Loopback (copy)") << round;
            if (edits == 1) {
                // Without the Cancel on the second showing, round 1 would propose the same taken
                // name again and again.
                guitest::PressButton(&editor, wxID_OK);
            } else {
                guitest::PressButton(&editor, wxID_CANCEL);
            }
        });
        // The rows are looked up anew, as the list gained a graph in the round before.
        SelectRows(frame, {RowOf(frame, L"Loopback")});
        Command(frame, ID_EDIT_DUPLICATE);
        if (round == 0) {
            EXPECT_EQ(edits, 1);
            EXPECT_TRUE(native.messages.empty());
        } else {
            EXPECT_EQ(edits, 2) << "refused, then shown again";
            ASSERT_EQ(native.messages.size(), 1u);
            EXPECT_EQ(native.messages[0], "The graph with the same name already exists!");
        }
    }
    // Two more than at the start: "Loopback" and its one copy. The cancelled second copy left
    // nothing behind.
    EXPECT_EQ(graphs->GetGraphs().size(), stored + 2);
    guitest::SaveScreenshot(frame, "graph_manager");
}

// Renames "Alpha" to the taken name "Beta", which is refused, and then to "Gamma", which is
// accepted.
TEST_F(GraphEngine, RefusedEditReopensTheEditorWithItsEntries) {
    IRegisterMgr* registry = StartMonitor();
    ASSERT_NE(registry, nullptr);
    // "Alpha" is added before "Beta" and so stands above it in the list. The selection below names
    // them the other way round to show that row order decides which is edited.
    ASSERT_TRUE(graphs->AddGraph(MakeGraph(L"Alpha", {FirstStatistic(registry)})));
    ASSERT_TRUE(graphs->AddGraph(MakeGraph(L"Beta", {FirstStatistic(registry)})));
    GraphFrame* frame = OpenManager();
    NativeAnswers native;
    // Two rows selected: Edit takes the first of them.
    SelectRows(frame, {RowOf(frame, L"Beta"), RowOf(frame, L"Alpha")});
    int shown = 0;
    {
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            auto& editor = dynamic_cast<GraphEditDlg&>(dialog);
            GraphGeneralPnl* general = editor.GetGeneralPage();
            ++shown;
            EXPECT_EQ(editor.GetTitle(), "Edit Graph");
            if (shown == 1) {
                EXPECT_EQ(general->GetTitleCtrl()->GetValue(), "Alpha");
                // Changes four fields at once, so the second showing can tell a kept entry from
                // one loaded again out of the stored graph.
                general->GetTitleCtrl()->SetValue("Beta");
                general->GetIntervalCtrl()->SetValue(7);
                general->GetDurationCtrl()->SetValue(3);
                // The choice lists the units in the order of the enumeration, so the unit's value
                // serves as its index.
                general->GetUnitChoice()->SetSelection(DURATION_MINUTES);
                guitest::PressButton(&editor, wxID_OK);
            } else {
                // The entries of the refused OK are still there.
                EXPECT_EQ(general->GetTitleCtrl()->GetValue(), "Beta");
                EXPECT_EQ(general->GetIntervalCtrl()->GetValue(), 7);
                EXPECT_EQ(general->GetDurationCtrl()->GetValue(), 3);
                EXPECT_EQ(general->GetUnitChoice()->GetSelection(), int(DURATION_MINUTES));
                general->GetTitleCtrl()->SetValue("Gamma");
                guitest::PressButton(&editor, wxID_OK);
            }
        });
        Command(frame, ID_EDIT_EDIT);
    }
    // Two showings and one message: the refusal came between them, and the second OK went through.
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(native.messages.size(), 1u);
    EXPECT_EQ(native.messages[0], "The graph with the same name already exists!");
    GraphSetting gamma;
    // Found under its new name with the entries made before the refusal, although the title alone
    // was typed again the second time.
    ASSERT_TRUE(graphs->GetGraph(L"Gamma", gamma));
    EXPECT_EQ(gamma.interval, 7);
    EXPECT_EQ(gamma.durationValue, 3);
    EXPECT_EQ(gamma.durationUnit, DURATION_MINUTES);
    GraphSetting beta;
    ASSERT_TRUE(graphs->GetGraph(L"Beta", beta));
    EXPECT_EQ(beta.interval, 1) << "the other graph is untouched";
    // The rename moved the graph and did not copy it, so the old name must be gone. The variable
    // beta is just a place for the result here.
    EXPECT_FALSE(graphs->GetGraph(L"Alpha", beta));
}

TEST_F(GraphEngine, EditorRefusesTitleSamplesAndAnEmptyList) {
    IRegisterMgr* registry = StartMonitor();
    ASSERT_NE(registry, nullptr);
    // One statistic the registry knows and one of a module it does not, so a single list shows
    // both kinds of row.
    GraphSetting graph = MakeGraph(L"Edited", {FirstStatistic(registry), PersistentID{L"no.such.module", 3}});
    // Kept to prove that the editor works on its own copy: graph is compared with this after
    // refused OKs and a deletion.
    const GraphSetting original = graph;
    NativeAnswers native;
    // The editor keeps a reference to graph and writes into it when OK is accepted, so graph has
    // to outlive the editor.
    GraphEditDlg editor(owner.get(), "Edit Graph", registry, graph);
    GraphGeneralPnl* general = editor.GetGeneralPage();
    StatListCtrl* list = editor.GetStatisticPage()->GetList();

    // An empty title is refused before the samples are looked at.
    general->GetTitleCtrl()->SetValue("");
    // 100000 days at one sample a second is 8640000000 samples, far over the limit. With an empty
    // title as well, the message shows which check comes first.
    general->GetDurationCtrl()->SetValue(100000);
    general->GetUnitChoice()->SetSelection(DURATION_DAYS);
    guitest::PressButton(&editor, wxID_OK);
    ASSERT_EQ(native.messages.size(), 1u);
    EXPECT_EQ(native.messages.back(), "The length of title should be 1 - 100.");
    // With the title mended, the sample count is the one fault left, so the second OK gets the
    // second message.
    general->GetTitleCtrl()->SetValue("Edited");
    guitest::PressButton(&editor, wxID_OK);
    ASSERT_EQ(native.messages.size(), 2u);
    EXPECT_EQ(native.messages.back(), "Too many samples (samples = duration in seconds / interval)!");
    // The unit is still days: 2 days at 1 s are 172800 samples, exactly the limit.
    general->GetDurationCtrl()->SetValue(2);

    // The unknown statistic is red with its notice, and can be kept.
    EXPECT_TRUE(list->IsRowKnown(0));
    // A row of an unknown module carries a notice instead of a name, and its own background. A
    // known row returns no attribute and so keeps the list's normal colours.
    EXPECT_FALSE(list->IsRowKnown(1));
    EXPECT_EQ(list->RowText(1), "The module this statistic belongs to is not enabled");
    ASSERT_NE(list->OnGetItemAttr(1), nullptr);
    EXPECT_EQ(list->OnGetItemAttr(1)->GetBackgroundColour(), wxColour(255, 92, 92));
    EXPECT_EQ(list->OnGetItemAttr(0), nullptr);

    // Deleting down to one leaves Delete disabled; none at all is impossible.
    list->SelectRow(0);
    // Removes the known statistic, which leaves the unknown one as the last. It is then selected
    // again, so that Delete can be off for no other reason than being the last.
    list->DeleteSelected();
    EXPECT_EQ(list->GetStatistics().size(), 1u);
    list->SelectRow(0);
    EXPECT_FALSE(Enabled(editor.GetStatisticPage(), GraphStatisticPnl::ID_DELETE));
    EXPECT_TRUE(Enabled(editor.GetStatisticPage(), GraphStatisticPnl::ID_ADD));
    EXPECT_EQ(graph, original) << "nothing is written before OK";

    // Shown again, the editor starts from the graph; adding goes through the seam
    // (a listed statistic is selected, not added twice), and OK writes every field
    // in list order.
    guitest::ModalAnswer answer([&](wxDialog&) {
        EXPECT_EQ(list->GetStatistics(), original.statistics);
        EXPECT_EQ(general->GetTitleCtrl()->GetValue(), "Edited");
        general->GetDurationCtrl()->SetValue(2);
        general->GetUnitChoice()->SetSelection(DURATION_DAYS);
        // This statistic is already in row 1, so adding it must leave two rows and just move the
        // selection there.
        pick = PersistentID{L"no.such.module", 3};
        guitest::PressButton(editor.GetStatisticPage(), GraphStatisticPnl::ID_ADD);
        EXPECT_EQ(list->GetStatistics().size(), 2u);
        EXPECT_EQ(list->GetList().GetSelection(), 1);
        // The second statistic of the registry, since the first one is already in the list. It is
        // added as row 2, and one press of Up takes it to row 1.
        pick = FirstStatistic(registry, 1);
        guitest::PressButton(editor.GetStatisticPage(), GraphStatisticPnl::ID_ADD);
        EXPECT_EQ(list->GetStatistics().size(), 3u);
        EXPECT_EQ(list->GetList().GetSelection(), 2);
        guitest::PressButton(editor.GetStatisticPage(), GraphStatisticPnl::ID_UP);
        EXPECT_EQ(list->GetStatistics()[1], pick);
        EXPECT_EQ(list->GetList().GetSelection(), 1);
        guitest::PressButton(&editor, wxID_OK);
    });
    EXPECT_EQ(editor.ShowModal(), wxID_OK);
    // Both presses of Add asked the picker, also the one whose answer was listed already.
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(graph.durationValue, 2);
    EXPECT_EQ(graph.durationUnit, DURATION_DAYS);
    ASSERT_EQ(graph.statistics.size(), 3u);
    // The order after the move was written, not the order in which the statistics were added.
    EXPECT_EQ(graph.statistics[1], pick);
    // Still the two messages from before: the last OK was accepted without a complaint.
    EXPECT_EQ(native.messages.size(), 2u);
}

TEST_F(GraphEngine, EnabledBoxSearchAndSortInTheManager) {
    IRegisterMgr* registry = StartMonitor();
    ASSERT_NE(registry, nullptr);
    ASSERT_TRUE(graphs->AddGraph(MakeGraph(L"Zeta Traffic", {FirstStatistic(registry)})));
    GraphFrame* frame = OpenManager();
    NativeAnswers native;
    GraphDataModel* model = frame->GetModel();
    const int row = RowOf(frame, L"Zeta Traffic");
    ASSERT_GE(row, 0);
    wxVariant on;
    model->GetValueByRow(on, unsigned(row), GRAPH_COLUMN_ENABLED);
    EXPECT_TRUE(on.GetBool());

    // The box writes at once and shows the notice.
    EXPECT_TRUE(model->ChangeValue(wxVariant(false), model->GetItem(unsigned(row)), GRAPH_COLUMN_ENABLED));
    guitest::Settle();
    GraphSetting stored;
    ASSERT_TRUE(graphs->GetGraph(L"Zeta Traffic", stored));
    EXPECT_FALSE(stored.enable);
    EXPECT_TRUE(frame->GetNotice()->IsShown());
    // The other columns are for reading, so a write to the name is refused and changes nothing.
    EXPECT_FALSE(model->SetValueByRow(wxVariant(wxString("x")), unsigned(row), GRAPH_COLUMN_NAME));

    // A refusal of the configuration restores the box and says why.
    ASSERT_TRUE(graphs->DeleteGraph(L"Zeta Traffic"));
    EXPECT_FALSE(model->SetValueByRow(wxVariant(true), unsigned(row), GRAPH_COLUMN_ENABLED));
    model->GetValueByRow(on, unsigned(row), GRAPH_COLUMN_ENABLED);
    EXPECT_FALSE(on.GetBool());
    ASSERT_EQ(native.messages.size(), 1u);
    EXPECT_EQ(native.messages[0], "The graph doesn't exist!");

    // The search is exact: lower case does not find upper case; cancel shows all.
    const auto search = [&](const wxString& text, wxEventType type) {
        frame->GetEditToolBar()->GetSearchCtrl()->ChangeValue(text);
        wxCommandEvent event(type, ID_EDIT_SEARCH);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    // Drops the row of the deleted graph before the rows are counted, or the count after
    // cancelling the search would be one too high.
    model->Refresh();
    const size_t all = model->Rows().size();
    search("utilization", wxEVT_TEXT_ENTER);
    EXPECT_TRUE(model->Rows().empty());
    search("Utilization", wxEVT_SEARCHCTRL_SEARCH_BTN);
    ASSERT_FALSE(model->Rows().empty());
    EXPECT_EQ(model->Rows()[0].graphName, L"Current Utilization");
    // The text is ignored: cancel empties the field and brings back the full list.
    search("ignored", wxEVT_SEARCHCTRL_CANCEL_BTN);
    EXPECT_EQ(frame->GetEditToolBar()->GetSearchCtrl()->GetValue(), "");
    EXPECT_EQ(model->Rows().size(), all);

    // A sort is kept through refreshes.
    EXPECT_TRUE(model->Sort(GRAPH_COLUMN_NAME, true));
    const std::wstring first = model->Rows()[0].graphName;
    for (const GraphSetting& graph : model->Rows()) {
        EXPECT_LE(graph.graphName, first);
    }

    // With warning 17 off the notice stays hidden.
    frame->GetNotice()->Hide();
    // The warning governs the notice and not the action: the graphs are still disabled below.
    IModuleRoot::GetConfigManager()->GetGeneralConfig()->EnableWarning(17, false);
    Command(frame, ID_EDIT_DISABLE_ALL);
    EXPECT_FALSE(frame->GetNotice()->IsShown());
    for (const GraphSetting& graph : graphs->GetGraphs()) {
        EXPECT_FALSE(graph.enable) << wxString(graph.graphName);
    }
}

// StartMonitor is not called, so the manager has no registry to name or pick statistics from.
TEST_F(GraphEngine, ManagerWithoutMonitorListsButNeitherAddsNorEdits) {
    GraphFrame* frame = OpenManager();
    EXPECT_EQ(frame->GetRegistry(), nullptr);
    EXPECT_TRUE(frame->GetMonitorNote()->IsShown());
    SelectRows(frame, {0});
    EXPECT_FALSE(Enabled(frame, ID_EDIT_ADD));
    EXPECT_FALSE(Enabled(frame, ID_EDIT_EDIT));
    EXPECT_FALSE(Enabled(frame, ID_EDIT_DUPLICATE));
    // Deleting and exporting work on the configuration alone, so these stay available without a
    // registry.
    EXPECT_TRUE(Enabled(frame, ID_EDIT_DELETE));
    EXPECT_TRUE(Enabled(frame, ID_EDIT_EXPORT_SELECTED));
    // Even when asked, nothing opens and no null registry is handed on.
    Command(frame, ID_EDIT_ADD);
    // Command passes over the disabled button, so this reaches the checks inside the handlers. The
    // picker hook would fail the test on a null registry, and picks shows that it was not asked.
    EXPECT_FALSE(frame->EditSelected());
    EXPECT_EQ(picks, 0);
    guitest::SaveScreenshot(frame, "graph_manager_without_monitor");
}

// Export first, while the list is short, then an import into a list filled to the limit, then an
// import that fails.
TEST_F(GraphEngine, ImportAtTheLimitAndExportAllOfUnsavedEdits) {
    GraphFrame* frame = OpenManager();
    NativeAnswers native;
    // With warning 12 off, the result is the one message expected from each import below.
    IModuleRoot::GetConfigManager()->GetGeneralConfig()->EnableWarning(12, false);
    const std::string folder = guitest::TestHome();

    // Export All writes the list as it stands and leaves it to be saved.
    ASSERT_TRUE(graphs->AddGraph(MakeGraph(L"Unsaved", {PersistentID{L"phy.general", 1}})));
    native.paths.push_back(folder + "all");
    Command(frame, ID_EDIT_EXPORT_ALL);
    EXPECT_TRUE(native.messages.empty());
    ASSERT_TRUE(wxFileExists(folder + "all.gph")) << "the format's extension is added";
    EXPECT_TRUE(graphs->IsNeedSave()) << "the configuration's own file is still to be written";
    // A separate configuration reads the file back, so the comparison does not rest on what the
    // program has in memory.
    GraphConfigLocal written;
    ASSERT_TRUE(written.Load(folder + "all.gph"));
    EXPECT_EQ(written.GetGraphs(), graphs->GetGraphs());

    // A file with two new graphs and a replacement after them, into a full list.
    GraphConfigLocal source;
    ASSERT_TRUE(source.AddGraph(MakeGraph(L"extra 1", {PersistentID{L"phy.general", 1}})));
    ASSERT_TRUE(source.AddGraph(MakeGraph(L"extra 2", {PersistentID{L"phy.general", 1}})));
    // Differs from the stored graph of that name in statistic and interval, and stands last, after
    // the two that find no place.
    ASSERT_TRUE(source.AddGraph(MakeGraph(L"Unsaved", {PersistentID{L"phy.general", 2}}, 9)));
    ASSERT_TRUE(source.Save(folder + "extras.gph"));
    // The current size is part of the name, so the names differ from one another and the list
    // grows by one each time until it holds 500.
    while (graphs->GetGraphs().size() < IGraphConfig::kMaxGraphs) {
        ASSERT_TRUE(graphs->AddGraph(MakeGraph(L"filler " + std::to_wstring(graphs->GetGraphs().size()),
                                               {PersistentID{L"phy.general", 1}})));
    }
    native.paths.push_back(folder + "extras.gph");
    Command(frame, ID_EDIT_IMPORT);
    ASSERT_EQ(native.messages.size(), 1u);
    // Both new graphs are refused and the one with a known name is applied: 0 added, 1 replaced, 2
    // refused.
    EXPECT_EQ(native.messages[0], "Graphs added: 0, replaced: 1, refused: 2.\nNo more than 500 graphs can be kept.");
    GraphSetting after;
    ASSERT_TRUE(graphs->GetGraph(L"Unsaved", after));
    EXPECT_EQ(after.interval, 9) << "a replacement applies at the limit";
    EXPECT_EQ(graphs->GetGraphs().size(), IGraphConfig::kMaxGraphs);
    // The manager's list follows the import and shows the full configuration.
    EXPECT_EQ(frame->GetModel()->Rows().size(), IGraphConfig::kMaxGraphs);

    // A file that cannot be read changes nothing and says so.
    native.messages.clear();
    native.paths.push_back(folder + "absent.gph");
    Command(frame, ID_EDIT_IMPORT);
    ASSERT_EQ(native.messages.size(), 1u);
    EXPECT_EQ(native.messages[0], "Import graphs failed!\n\n\"" + folder + "absent.gph\" does not exist.");
    // The failed import left the 500 graphs in place.
    EXPECT_EQ(graphs->GetGraphs().size(), IGraphConfig::kMaxGraphs);
}

TEST_F(GraphEngine, GraphsViewPlotsTheTraceWithColouredRows) {
    const PersistentID unknown{L"no.such.module", 1};
    GraphSetting packets;
    ASSERT_TRUE(graphs->GetGraph(L"Packets", packets));
    // The same graph with one unknown statistic more gives the partly covered case. A graph with
    // none but the unknown one gives the uncovered case.
    GraphSetting half = packets;
    half.graphName = L"Half known";
    half.statistics.push_back(unknown);
    ASSERT_TRUE(graphs->AddGraph(half));
    ASSERT_TRUE(graphs->AddGraph(MakeGraph(L"Unknown only", {unknown})));
    GraphSetting disabled = packets;
    disabled.graphName = L"Switched off";
    disabled.enable = false;
    ASSERT_TRUE(graphs->AddGraph(disabled));
    LoadTrace("mixed.pcap");

    // The panel reads the graphs when it is made, so the extra ones are added beforehand. It is a
    // child of owner, and the test destroys it at the end.
    auto* view = new GraphPanel(owner.get(), page.get());
    FillOwner(view);
    guitest::Settle();
    wxTreeCtrl* tree = view->GetTree();
    // One row per enabled graph, in stored order.
    std::vector<wxString> names;
    wxTreeItemIdValue cookie;
    std::vector<wxTreeItemId> items;
    // The graphs are children of the tree's root. The cookie carries the position from one call to
    // the next and has to be the same variable throughout.
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie)) {
        names.push_back(tree->GetItemText(item));
        items.push_back(item);
    }
    // The expected names are taken from the configuration, so "Switched off" drops out through its
    // own flag, and the defaults may change without touching this test.
    std::vector<wxString> expected;
    for (const GraphSetting& graph : graphs->GetGraphs()) {
        if (graph.enable) {
            expected.push_back(graph.graphName);
        }
    }
    // Stops on a mismatch, because the lookups by name below depend on names and items running in
    // parallel.
    ASSERT_EQ(names, expected);
    const auto item = [&](const wxString& name) {
        // For an unknown name, find gives the end, the index equals the size, and at() throws
        // instead of handing out a wrong item.
        return items.at(std::find(names.begin(), names.end(), name) - names.begin());
    };
    EXPECT_EQ(tree->GetItemBackgroundColour(item("Half known")), wxColour(255, 255, 128));
    EXPECT_EQ(tree->GetItemBackgroundColour(item("Unknown only")), wxColour(255, 92, 92));
    EXPECT_NE(tree->GetItemBackgroundColour(item("Packets")), wxColour(255, 92, 92));
    ASSERT_NE(view->GetTip(), nullptr);
    EXPECT_TRUE(view->GetTip()->IsShown());

    // The first graph is shown; a tick brings only it up to date.
    PlotPanel* plot = view->GetPlotPanel();
    EXPECT_EQ(plot->GetModel(), view->ModelOf(items[0]));
    // Selecting hands the graph's model to the charts and fills it at once, without waiting for a
    // tick.
    tree->SelectItem(item("Packets"));
    MyPlotModel* shown = plot->GetModel();
    ASSERT_EQ(shown, view->ModelOf(item("Packets")));
    EXPECT_GT(shown->GetTrendDatasets()[0]->GetPointCount(), 0u) << "brought up to date when selected";
    MyPlotModel* other = view->ModelOf(item("Half known"));
    UpdateEvent tick(0);
    view->GetEventHandler()->ProcessEvent(tick);
    // Updating just the shown graph keeps a tick cheap with many graphs. The others catch up when
    // they are selected.
    EXPECT_EQ(other->GetTrendDatasets()[0]->GetPointCount(), 0u) << "a graph not shown is not updated";
    guitest::Settle();
    guitest::SaveScreenshot(owner.get(), "graph_view_curve");

    // Zoom: limits, the choice, and the curve chart only.
    EXPECT_EQ(plot->GetZoomChoice()->GetSelection(), kDefaultZoomStep);
    const int64_t span = plot->GetTrendPlot()->GetSpan();
    // Setting the choice by program sends no event, so the one a user's choice would cause is sent
    // by hand. Step 4 has the factor 0.25, hence the span four times as long.
    plot->GetZoomChoice()->SetSelection(4);
    wxCommandEvent choose(wxEVT_CHOICE, ID_PLOT_ZOOM_CHOICE);
    choose.SetEventObject(plot->GetZoomChoice());
    plot->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(plot->GetZoomStep(), 4);
    EXPECT_EQ(plot->GetTrendPlot()->GetSpan(), span * 4) << "25% shows four times the time";
    // Four steps lead from step 4 to the last one, step 8. The other eight must change nothing. On
    // the way out, eight steps reach step 0 and four run against the end.
    for (int i = 0; i < 12; ++i) {
        Command(plot, ID_PLOT_ZOOM_IN);
    }
    EXPECT_EQ(plot->GetZoomStep(), kZoomStepCount - 1);
    EXPECT_FALSE(Enabled(plot, ID_PLOT_ZOOM_IN));
    EXPECT_TRUE(Enabled(plot, ID_PLOT_ZOOM_OUT));
    for (int i = 0; i < 12; ++i) {
        Command(plot, ID_PLOT_ZOOM_OUT);
    }
    EXPECT_EQ(plot->GetZoomChoice()->GetStringSelection(), "1.5625%");
    EXPECT_FALSE(Enabled(plot, ID_PLOT_ZOOM_OUT));

    // Kinds: the same three charts, the model handed on, zoom kept for the curve.
    Command(plot, ID_PLOT_BAR);
    EXPECT_EQ(plot->GetCurrentChart(), static_cast<Plot*>(plot->GetBarPlot()));
    // The bar chart gets the same model object as the curve, so data gathered so far is not lost
    // by a change of kind.
    EXPECT_EQ(plot->GetBarPlot()->GetModel(), shown);
    EXPECT_FALSE(plot->GetTrendPlot()->IsShown());
    // Zoom belongs to the time axis of the curve, so its commands are off while another kind is
    // shown.
    EXPECT_FALSE(Enabled(plot, ID_PLOT_ZOOM_IN));
    EXPECT_FALSE(Enabled(plot, ID_PLOT_ZOOM_CHOICE));
    guitest::Settle();
    guitest::SaveScreenshot(owner.get(), "graph_view_bar");
    Command(plot, ID_PLOT_PIE);
    EXPECT_EQ(plot->GetCurrentChart(), static_cast<Plot*>(plot->GetPiePlot()));
    Command(plot, ID_PLOT_CURVE);
    EXPECT_EQ(plot->GetCurrentChart(), static_cast<Plot*>(plot->GetTrendPlot()));
    // The zoom was left at step 0 with the factor 1/64, so the span is 64 times the first one.
    EXPECT_EQ(plot->GetTrendPlot()->GetSpan(), span * 64) << "the zoom it had";

    // Pause stops the ticks; a reset still clears every graph's data.
    plot->SetPaused(true);
    // Emptied by hand first, so that a count of zero after the tick proves the tick did nothing.
    shown->Reset();
    view->GetEventHandler()->ProcessEvent(tick);
    EXPECT_EQ(shown->GetTrendDatasets()[0]->GetPointCount(), 0u) << "paused: not updated";
    plot->SetPaused(false);
    view->GetEventHandler()->ProcessEvent(tick);
    EXPECT_GT(shown->GetTrendDatasets()[0]->GetPointCount(), 0u);
    plot->SetPaused(true);
    // Selecting still fills a graph while paused. This gives the reset below data in a model that
    // would otherwise be empty.
    tree->SelectItem(item("Half known"));
    ASSERT_GT(other->GetTrendDatasets()[0]->GetPointCount(), 0u);
    UpdateEvent reset(1);
    view->GetEventHandler()->ProcessEvent(reset);
    // Unlike a tick, a reset reaches the models that are not shown, and it does so although the
    // chart is paused.
    for (MyPlotModel* model : view->GetModels()) {
        for (TrendDataset* dataset : model->GetTrendDatasets()) {
            EXPECT_EQ(dataset->GetPointCount(), 0u) << model->GetTitle();
        }
    }
    plot->SetPaused(false);

    // Information: four values, read again while the dialog is open.
    view->GetEventHandler()->ProcessEvent(tick);
    {
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            auto& info = dynamic_cast<GraphInfoDlg&>(dialog);
            EXPECT_EQ(info.GetTitle(), "Graph Information");
            EXPECT_EQ(info.GetValueText(GraphInfoDlg::ID_COUNT), "3");
            EXPECT_EQ(info.GetValueText(GraphInfoDlg::ID_INTERVAL), "1 second");
            // Checks just the first digits of the year, since the rest of the text depends on the
            // time zone and format of the machine.
            EXPECT_TRUE(info.GetValueText(GraphInfoDlg::ID_START).StartsWith("20")) << info.GetValueText(6001);
            EXPECT_FALSE(info.GetValueText(GraphInfoDlg::ID_DURATION).empty());
            guitest::ExpectDialogWhole(guitest::LookAtDialog(info, "graph_information"));
            guitest::PressButton(&info, wxID_OK);
        });
        Command(plot, ID_PLOT_INFO);
        EXPECT_EQ(answer.Count(), 1);
    }

    // Options confirmed with a new background re-colour all three charts, the
    // hidden ones too; the options dialog is reached through the seam.
    const auto before = DialogSeam::GetHooks().showOptions;
    wxString optionPage;
    DialogSeam::SetShowOptions([&](wxWindow*, const wxString& name) {
        optionPage = name;
        PlotConfig config = IModuleRoot::GetConfigManager()->GetGeneralConfig()->GetPlotConfig();
        // Red is in the high byte: 0x102030 has to arrive in the charts as the colour 0x10, 0x20,
        // 0x30.
        config.backgroundColor = 0x102030;
        IModuleRoot::GetConfigManager()->GetGeneralConfig()->SetPlotConfig(config);
    });
    Command(plot, ID_PLOT_OPTIONS);
    DialogSeam::SetShowOptions(before);
    EXPECT_EQ(optionPage, "Graphs");
    // Two of the three charts are hidden at this point. Had they been passed over, they would show
    // the old background when switched to.
    for (Plot* chart : {static_cast<Plot*>(plot->GetTrendPlot()), static_cast<Plot*>(plot->GetBarPlot()),
                        static_cast<Plot*>(plot->GetPiePlot())}) {
        EXPECT_EQ(chart->m_backgroundColour, wxColour(0x10, 0x20, 0x30));
    }

    // A JPEG picture under a ".png" name is a JPEG; a name without one gets ".jpeg".
    wxString path = wxString(guitest::TestHome()) + "chart.png";
    // The second argument picks the format, 1 being JPEG, and the name does not override it. The
    // path is passed by reference and comes back with the extension if one was added.
    ASSERT_TRUE(plot->SaveChart(path, 1));
    EXPECT_EQ(path, wxString(guitest::TestHome()) + "chart.png");
    wxImage picture;
    // Naming the type makes the loader read the content as JPEG and not guess from the extension.
    EXPECT_TRUE(picture.LoadFile(path, wxBITMAP_TYPE_JPEG));
    path = wxString(guitest::TestHome()) + "chart";
    ASSERT_TRUE(plot->SaveChart(path, 1));
    EXPECT_TRUE(path.EndsWith(".jpeg"));
    path = wxString(guitest::TestHome()) + "missing/chart.png";
    // The folder does not exist, so nothing can be written and the result is false.
    EXPECT_FALSE(plot->SaveChart(path, 0));
    owner->SetSizer(nullptr);
    view->Destroy();
    guitest::Settle();
}

// A chart Save As that cannot write its picture is told once, in the kit's box with
// the path, under the log target the program installs: the toolkit's own complaint
// showed in a box of the toolkit's own beside it.
TEST_F(GraphEngine, FailedChartSaveAsIsToldInTheKitsBoxAlone) {
    LoadTrace("dns.pcap");
    auto* view = new GraphPanel(owner.get(), page.get());
    FillOwner(view);
    guitest::Settle();
    PlotPanel* plot = view->GetPlotPanel();
    ASSERT_NE(plot->GetModel(), nullptr);
    // Windows open before the command, so that a box raised during it can be told from these.
    const std::vector<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    guitest::UnshownAnswers answers;
    // The folder "missing" is not there, so the picture cannot be written although the file dialog
    // was answered normally.
    answers.filePath = guitest::TestHome() + "missing/chart.png";
    {
        // The toolkit's messages go to the program's log target just within this block, which
        // therefore has to contain the idle time and the flush as well.
        guitest::ProgramLogInstalled log;
        Command(plot, ID_PLOT_SAVE);
        // What the toolkit logged is told when the program is idle.
        guitest::Settle();
        // Log targets with a window collect messages and show them later. Flushing forces out what
        // is still held, so a late second box cannot escape the checks.
        wxLog::FlushActive();
        guitest::Settle();
    }
    ASSERT_EQ(answers.told.size(), 1u) << (answers.told.empty() ? wxString() : answers.told.back());
    EXPECT_TRUE(answers.told[0].Contains(answers.filePath)) << answers.told[0];
    // The index is evaluated just when the check fails, and then there is at least one entry to
    // name.
    EXPECT_TRUE(answers.others.empty()) << "a window of the toolkit's own: " << answers.others[0];
    for (wxWindow* window : wxTopLevelWindows) {
        // A window passes if it was there before or is not visible, so hidden helper windows do
        // not count as a second box.
        EXPECT_TRUE(std::find(before.begin(), before.end(), window) != before.end() || !window->IsShown())
            << "a window of the toolkit's own: " << window->GetClassInfo()->GetClassName();
    }
    owner->SetSizer(nullptr);
    view->Destroy();
    guitest::Settle();
}

// Goes through the view's commands and events with no model behind them, where each of them must
// cope with a null pointer.
TEST_F(GraphEngine, GraphsViewWithoutEnabledGraphsHasNoModelToOffer) {
    // Done before the panel is made, so its tree starts empty and no model is ever created.
    graphs->EnableAllGraphs(false);
    LoadTrace("dns.pcap");
    auto* view = new GraphPanel(owner.get(), page.get());
    FillOwner(view);
    guitest::Settle();
    EXPECT_EQ(view->GetTree()->GetChildrenCount(view->GetTree()->GetRootItem()), 0u);
    // The tip explains coloured rows, and without rows there is nothing to explain.
    EXPECT_EQ(view->GetTip(), nullptr);
    PlotPanel* plot = view->GetPlotPanel();
    EXPECT_EQ(plot->GetModel(), nullptr);
    for (int id : {ID_PLOT_CURVE, ID_PLOT_BAR, ID_PLOT_PIE, ID_PLOT_SAVE, ID_PLOT_INFO}) {
        EXPECT_FALSE(Enabled(plot, id)) << id;
    }
    // The options concern charts in general, so they can be reached without a graph.
    EXPECT_TRUE(Enabled(plot, ID_PLOT_OPTIONS));
    wxString path = wxString(guitest::TestHome()) + "none.png";
    EXPECT_FALSE(plot->SaveChart(path, 0));
    // A tick and then a reset, as the page would send them. The test passes these lines by not
    // crashing.
    UpdateEvent tick(0), reset(1);
    view->GetEventHandler()->ProcessEvent(tick);
    view->GetEventHandler()->ProcessEvent(reset);
    Command(plot, ID_PLOT_INFO);  // nothing to describe: no dialog
    guitest::SaveScreenshot(owner.get(), "graph_view_empty");
    owner->SetSizer(nullptr);
    view->Destroy();
    guitest::Settle();
}

TEST_F(GraphEngine, GraphComponentOnAnOverview) {
    LoadTrace("mixed.pcap");
    OverviewPanel* overview = new OverviewPanel(owner.get(), page.get());
    FillOwner(overview);
    guitest::Settle();
    // The trace page's default layout holds "Current Utilization" (curve) and
    // "Packet Size Distribution" (bar).
    std::vector<ComponentGraph*> components;
    // Walks the overview row by row and keeps the graph components in layout order, passing over
    // other kinds. The two names below depend on that order.
    for (const auto& row : overview->GetFrames()) {
        for (CollapsePanel* frame : row) {
            if (auto* graph = dynamic_cast<ComponentGraph*>(frame->GetComponent())) {
                components.push_back(graph);
            }
        }
    }
    // Stops here on another number, as the next lines index the list.
    ASSERT_EQ(components.size(), 2u);
    ComponentGraph* utilization = components[0];
    ComponentGraph* sizes = components[1];
    EXPECT_EQ(utilization->GetName(), "Graph - Current Utilization");
    EXPECT_EQ(utilization->GetCurrentChart(), static_cast<Plot*>(utilization->GetTrendPlot()));
    EXPECT_EQ(sizes->GetCurrentChart(), static_cast<Plot*>(sizes->GetBarPlot()));
    EXPECT_TRUE(sizes->GetModel()->GetTitle().empty()) << "the title bar names the graph";
    EXPECT_TRUE(sizes->GetCurrentChart()->m_showLegend) << "several datasets: a legend";
    EXPECT_FALSE(sizes->GetCurrentChart()->m_showFullName);
    UpdateEvent tick(0);
    // Sent through the page, as in the running program, so the components must have signed up
    // there to get it.
    page->SendUpdate(tick, true);
    guitest::Settle();
    guitest::SaveScreenshot(owner.get(), "graph_component_overview");

    // The menu: kinds checked and enabled with a model; the pie comes once, legend right.
    wxMenu menu;
    // The component adds its items to a menu supplied by the caller, so the menu can be checked
    // and used without popping it up.
    sizes->AppendMenuItems(&menu);
    EXPECT_TRUE(menu.IsChecked(ID_GRAPH_COMPONENT_BAR));
    EXPECT_TRUE(menu.IsEnabled(ID_GRAPH_COMPONENT_PIE));
    // Acts like a click on the item. The pie chart is made on this first use, and the bar chart is
    // hidden but kept.
    menu.SendEvent(ID_GRAPH_COMPONENT_PIE);
    PiePlot* pie = sizes->GetPiePlot();
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->m_legendPosition, wxRIGHT);
    // The choice is written into the component's stored data, 1 for the pie, and the component
    // counts as modified so that the layout can be saved.
    EXPECT_EQ(sizes->GetGraphData()->m_showType, 1);
    EXPECT_TRUE(sizes->IsModified());
    EXPECT_FALSE(sizes->GetBarPlot()->IsShown());
    TrendPlot* curve = utilization->GetTrendPlot();
    wxMenu other;
    utilization->AppendMenuItems(&other);
    // There and back again: the curve chart must be the object from before, not a new one that has
    // lost its state.
    other.SendEvent(ID_GRAPH_COMPONENT_BAR);
    other.SendEvent(ID_GRAPH_COMPONENT_CURVE);
    EXPECT_EQ(utilization->GetTrendPlot(), curve) << "the same curve chart as before";
    EXPECT_FALSE(utilization->GetCurrentChart()->m_showLegend) << "one dataset: no legend";

    // A reset empties the shown chart's data.
    UpdateEvent reset(1);
    page->SendUpdate(reset, true);
    for (TrendDataset* dataset : utilization->GetModel()->GetTrendDatasets()) {
        EXPECT_EQ(dataset->GetPointCount(), 0u);
    }

    // A component added without a graph: the notice, the bare name, disabled kinds.
    ovComponent* added = ComponentRegistry::Instance().Create(overview, page.get(), COMPONENT_GRAPH);
    auto* blank = dynamic_cast<ComponentGraph*>(added);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->GetName(), "Graph");
    EXPECT_EQ(blank->GetCurrentChart(), nullptr);
    // With no usable graph, the place of the chart is taken by a notice whose button opens the
    // picker.
    auto* notice = dynamic_cast<DisabledPanel*>(blank->GetCurrentWindow());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetFirstLine(), "Invalid or disabled graph");
    wxMenu blankMenu;
    blank->AppendMenuItems(&blankMenu);
    // Curve is the kind that would be used, so it is checked, but the kinds cannot be chosen
    // before there is a graph. Setting stays on, as it is the way to get one.
    EXPECT_TRUE(blankMenu.IsChecked(ID_GRAPH_COMPONENT_CURVE));
    EXPECT_FALSE(blankMenu.IsEnabled(ID_GRAPH_COMPONENT_CURVE));
    EXPECT_TRUE(blankMenu.IsEnabled(ID_GRAPH_COMPONENT_SETTING));
    // The picker lists the enabled graphs only; its choice is shown and stored.
    GraphSetting off;
    ASSERT_TRUE(graphs->GetGraph(L"Packets", off));
    off.enable = false;
    // Disables "Packets", which gives the picker a graph to leave out and the later assignment a
    // graph that cannot be used.
    ASSERT_TRUE(graphs->ModifyGraph(L"Packets", off));
    {
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            auto& picker = dynamic_cast<GraphPickerDlg&>(dialog);
            EXPECT_EQ(picker.GetTitle(), "Select a Graph");
            for (const GraphSetting& graph : picker.GetModel()->Rows()) {
                EXPECT_TRUE(graph.enable);
                EXPECT_NE(graph.graphName, L"Packets");
            }
            // The picker may open with a row selected, so the selection is cleared to see that OK
            // depends on it.
            picker.GetList()->UnselectAll();
            EXPECT_FALSE(Enabled(&picker, wxID_OK)) << "nothing selected";
            picker.GetList()->Select(picker.GetModel()->GetItem(0));
            EXPECT_TRUE(Enabled(&picker, wxID_OK));
            guitest::ExpectDialogWhole(guitest::LookAtDialog(picker, "graph_picker"));
            guitest::PressButton(&picker, wxID_OK);
        });
        // Returns after the picker has closed, so the component's new name and chart can be
        // checked right away.
        guitest::PressButton(notice, DisabledPanel::kButtonId);
        EXPECT_EQ(answer.Count(), 1);
    }
    // The picker's first row is the first stored graph, because that one is enabled and the rows
    // keep the stored order.
    const wxString first = wxString(graphs->GetGraphs()[0].graphName);
    EXPECT_EQ(blank->GetName(), "Graph - " + first);
    EXPECT_EQ(blank->GetCurrentChart(), static_cast<Plot*>(blank->GetTrendPlot()));
    EXPECT_TRUE(blank->IsModified());
    // A graph no longer usable: the name is stored, the chart stays.
    blank->AssignGraph("Packets");
    EXPECT_EQ(blank->GetName(), "Graph - Packets");
    EXPECT_EQ(blank->GetCurrentChart(), static_cast<Plot*>(blank->GetTrendPlot()));
    blank->GetWindow()->Destroy();

    // Stored data: an unknown kind shows as a curve and is stored back so; data of
    // another kind makes nothing.
    auto* odd = new ComponentDataGraph(L"Current Utilization", 7);
    auto* strange = dynamic_cast<ComponentGraph*>(ComponentRegistry::Instance().Create(overview, page.get(), odd));
    ASSERT_NE(strange, nullptr);
    EXPECT_EQ(odd->m_showType, 0);
    EXPECT_TRUE(strange->IsModified());
    EXPECT_EQ(strange->GetCurrentChart(), static_cast<Plot*>(strange->GetTrendPlot()));
    strange->GetWindow()->Destroy();
    // Lives on the stack, so the factory must not take it over. For data of another kind it
    // returns null and leaves the object to the caller.
    ComponentData summary(COMPONENT_LAYERED_SUMMARY);
    EXPECT_EQ(ComponentRegistry::Instance().Find(COMPONENT_GRAPH)->factory(overview, page.get(), &summary), nullptr);

    // The sizer goes first and the overview after it, then settling completes pending deletions
    // before TearDown releases the page.
    owner->SetSizer(nullptr);
    overview->Destroy();
    guitest::Settle();
}

}  // namespace
