// The application protocol manager over the real protocol configuration in the
// test's folder: one window per parent, the grid's rows and looks, the enabled
// box with its change notice, add and edit through the application editor's hook
// (a refused record reopening the editor with the user's input), delete, move
// (also under a search), enable all, and Reset to Default behind its warning.
#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include "gui/base/DialogSeam.h"
#include "gui/base/SharedHelpers.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/kit/DataViewCtrlEx.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessagePanel.h"
#include "gui/options/ProtocolFrame.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IProtoConfig.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

std::vector<std::wstring> Names(const std::vector<ApplicationConfig>& list) {
    std::vector<std::wstring> names;
    for (const ApplicationConfig& app : list) {
        names.push_back(app.name);
    }
    return names;
}

class ProtocolFrameTest : public testing::Test {
protected:
    void SetUp() override {
        m_proto = ConfiguredProtoConfig();
        ASSERT_NE(m_proto, nullptr);
        RegisterOptionViews(ViewRegistry::Instance());
        // The editor's hook: each opening runs the test's next step on the record.
        DialogSeam::SetEditApplication([this](wxWindow*, const wxString& title, ApplicationConfig& app, bool buildin) {
            m_titles.push_back(title);
            m_buildinFlags.push_back(buildin);
            if (m_editor.empty()) {
                ADD_FAILURE() << "editor opened once too often";
                return false;
            }
            auto step = m_editor.front();
            m_editor.erase(m_editor.begin());
            return step(app);
        });
        DialogSeam::ShowProtocolManager(m_owner.get());
        m_frame = Find();
        ASSERT_NE(m_frame, nullptr);
        guitest::Settle();
    }
    void TearDown() override {
        DialogSeam::SetEditApplication(nullptr);
        if (m_frame) {
            m_frame->Destroy();
            guitest::Settle();
        }
    }
    static ProtocolFrame* Find() {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* frame = dynamic_cast<ProtocolFrame*>(window);
            if (frame != nullptr && !frame->IsBeingDeleted()) {
                return frame;
            }
        }
        return nullptr;
    }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_frame);
        m_frame->GetEventHandler()->ProcessEvent(event);
        return event.GetEnabled();
    }
    void Search(const wxString& text) {
        m_frame->GetEditToolBar()->GetSearchCtrl()->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, ID_EDIT_SEARCH);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    wxString Cell(int row, unsigned column) {
        wxVariant value;
        m_frame->GetModel()->GetValueByRow(value, row, column);
        return value.GetType() == "bool" ? wxString(value.GetBool() ? "on" : "off") : value.GetString();
    }
    std::wstring SelectedName() {
        const ApplicationConfig* app = m_frame->GetModel()->GetEntry(m_frame->SelectedRow(), nullptr);
        return app != nullptr ? app->name : L"";
    }
    bool NoticeShown() { return m_frame->GetNotice()->IsShown(); }
    void HideNotice() { m_frame->GetNotice()->Hide(); }
    static ApplicationConfig PortApp(const std::wstring& name, const std::string& ports) {
        ApplicationConfig app;
        app.name = name;
        app.ports = ports;
        app.transType = 3;
        return app;
    }

    guitest::TestConfig m_config;
    guitest::TestFrame m_owner;
    IProtoConfig* m_proto = nullptr;
    wxWeakRef<ProtocolFrame> m_frame;  // closed with its parent in some tests
    std::vector<std::function<bool(ApplicationConfig&)>> m_editor;
    std::vector<wxString> m_titles;
    std::vector<bool> m_buildinFlags;
};

TEST_F(ProtocolFrameTest, OneWindowPerParentShowingBothListsInTheirLooks) {
    DialogSeam::ShowProtocolManager(m_owner.get());
    EXPECT_EQ(Find(), m_frame) << "the same parent raises the open window";
    m_frame->Iconize(true);
    DialogSeam::ShowProtocolManager(m_owner.get());
    EXPECT_FALSE(m_frame->IsIconized()) << "restored";
    EXPECT_EQ(m_frame->GetTitle(), "Application Protocol Manager");

    ASSERT_TRUE(m_proto->AddCustomerApplication(PortApp(L"torrent", "6881-6889")));
    m_frame->GetModel()->Refresh();
    AppModuleModel* model = m_frame->GetModel();
    ASSERT_EQ(model->Rows().Count(), 7);
    EXPECT_EQ(Cell(0, AppModuleModel::COL_NAME), "HTTP");
    EXPECT_EQ(Cell(0, AppModuleModel::COL_ENABLED), "on");
    EXPECT_EQ(Cell(0, AppModuleModel::COL_RECOGNITION), "Port: 80,8080");
    EXPECT_EQ(Cell(0, AppModuleModel::COL_MAX_FLOWS), "10,000");
    EXPECT_EQ(Cell(5, AppModuleModel::COL_RECOGNITION), "Any port");
    EXPECT_EQ(Cell(6, AppModuleModel::COL_NAME), "torrent");
    // The view's columns in their order: Enabled, Name, Description, Recognition, Max Flows.
    DataViewCtrlEx* list = m_frame->GetList();
    ASSERT_EQ(list->GetColumnCount(), 5u);
    const unsigned order[] = {0, 1, 4, 2, 3};
    const char* titles[] = {"Enabled", "Name", "Description", "Recognition", "Max Flows"};
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_EQ(list->GetColumn(i)->GetModelColumn(), order[i]) << i;
        EXPECT_EQ(list->GetColumn(i)->GetTitle(), titles[i]);
    }
    // Built-in rows bold in blue, user rows in the default look.
    wxDataViewItemAttr attr;
    ASSERT_TRUE(model->GetAttrByRow(5, 1, attr));
    EXPECT_TRUE(attr.GetBold());
    EXPECT_EQ(attr.GetColour(), *wxBLUE);
    wxDataViewItemAttr plain;
    EXPECT_FALSE(model->GetAttrByRow(6, 1, plain));
    EXPECT_FALSE(NoticeShown()) << "hidden until something changes";
    guitest::SaveScreenshot(m_frame, "options_protocol_manager");

    // Another parent gets a window of its own in place of the first.
    guitest::TestFrame other;
    DialogSeam::ShowProtocolManager(other.get());
    guitest::Settle();
    ProtocolFrame* second = Find();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetParent(), other.get());
    EXPECT_TRUE(!m_frame || m_frame->IsBeingDeleted()) << "the first window goes";
    m_frame = second;
    second->Destroy();
    guitest::Settle();
}

TEST_F(ProtocolFrameTest, EnabledBoxWritesTheConfigurationAndShowsTheNotice) {
    AppModuleModel* model = m_frame->GetModel();
    // "Others" keeps its box: refused, no notice.
    EXPECT_FALSE(model->ChangeValue(wxVariant(false), model->GetItem(5), AppModuleModel::COL_ENABLED));
    EXPECT_TRUE(m_proto->GetBuildinConfigs()[5].enable);
    guitest::Settle();
    EXPECT_FALSE(NoticeShown());

    EXPECT_TRUE(model->ChangeValue(wxVariant(false), model->GetItem(2), AppModuleModel::COL_ENABLED));
    EXPECT_FALSE(m_proto->GetBuildinConfigs()[2].enable);
    EXPECT_EQ(Cell(2, AppModuleModel::COL_ENABLED), "off");
    guitest::Settle();
    EXPECT_TRUE(NoticeShown());
    guitest::SaveScreenshot(m_frame, "options_protocol_manager_notice");

    // Enable All leaves "Others" as it is; with warning 16 off the notice stays hidden.
    ASSERT_TRUE(m_proto->EnableApplication(L"Others", false));
    HideNotice();
    m_config.General().EnableWarning(16, false);
    Command(ID_EDIT_DISABLE_ALL);
    for (const ApplicationConfig& app : m_proto->GetBuildinConfigs()) {
        EXPECT_FALSE(app.enable) << app.name;
    }
    Command(ID_EDIT_ENABLE_ALL);
    EXPECT_TRUE(m_proto->GetBuildinConfigs()[0].enable);
    EXPECT_FALSE(m_proto->GetBuildinConfigs()[5].enable) << "Others unchanged";
    EXPECT_EQ(Cell(0, AppModuleModel::COL_ENABLED), "on");
    EXPECT_FALSE(NoticeShown());
}

TEST_F(ProtocolFrameTest, AddAndEditReopenTheEditorUntilTheConfigurationTakesTheRecord) {
    // A cancelled add changes nothing and shows no notice.
    m_editor.push_back([](ApplicationConfig& app) {
        EXPECT_EQ(app.name, L"Untitled");
        app.name = L"discarded";
        return false;
    });
    Command(ID_EDIT_ADD);
    EXPECT_TRUE(m_proto->GetCustomerConfigs().empty());
    EXPECT_FALSE(NoticeShown());

    // A name clash, then a port clash: each shown under "Add Application failed",
    // the editor reopening on what the user typed.
    m_editor.push_back([](ApplicationConfig& app) {
        app.name = L"HTTP";
        app.ports = "6881";
        return true;
    });
    m_editor.push_back([](ApplicationConfig& app) {
        EXPECT_EQ(app.name, L"HTTP") << "the user's input again";
        app.name = L"torrent";
        app.ports = "8080";
        return true;
    });
    m_editor.push_back([](ApplicationConfig& app) {
        EXPECT_EQ(app.ports, "8080");
        app.ports = "6881";
        return true;
    });
    wxString first, firstCaption, second, secondCaption;
    wxTEST_DIALOG(Command(ID_EDIT_ADD), guitest::MessageAnswer(&first, &firstCaption),
                  guitest::MessageAnswer(&second, &secondCaption));
    EXPECT_EQ(first, "The application with the same name already exists!");
    EXPECT_EQ(firstCaption, "Add Application failed");
    EXPECT_EQ(second, "The port \"8080\" is used by other application already!");
    EXPECT_EQ(m_titles.back(), "Add Application Protocol");
    ASSERT_EQ(Names(m_proto->GetCustomerConfigs()), std::vector<std::wstring>{L"torrent"});
    EXPECT_EQ(m_frame->GetModel()->Rows().Count(), 7);
    EXPECT_EQ(SelectedName(), L"torrent");
    guitest::Settle();
    EXPECT_TRUE(NoticeShown());

    // Edit acts on the selection: a built-in row opens with the built-in flag and
    // its clash shows under "Edit application failed".
    HideNotice();
    m_frame->SelectRow(0);
    m_editor.push_back([](ApplicationConfig& app) {
        EXPECT_EQ(app.name, L"HTTP");
        app.ports = "6881";
        return true;
    });
    m_editor.push_back([](ApplicationConfig& app) {
        app.ports = "80,8181";
        return true;
    });
    wxString message, caption;
    wxTEST_DIALOG(Command(ID_EDIT_EDIT), guitest::MessageAnswer(&message, &caption));
    EXPECT_EQ(caption, "Edit application failed");
    EXPECT_TRUE(m_buildinFlags.back());
    EXPECT_EQ(m_titles.back(), "Edit Application Protocol");
    EXPECT_EQ(m_proto->GetBuildinConfigs()[0].ports, "80,8181");
    EXPECT_EQ(Cell(0, AppModuleModel::COL_RECOGNITION), "Port: 80,8181");

    // A user row renamed through a double-click.
    m_frame->SelectRow(6);
    m_editor.push_back([](ApplicationConfig& app) {
        app.name = L"bittorrent";
        return true;
    });
    wxDataViewEvent activated(wxEVT_DATAVIEW_ITEM_ACTIVATED, m_frame->GetList(), m_frame->GetModel()->GetItem(6));
    m_frame->GetList()->GetEventHandler()->ProcessEvent(activated);
    EXPECT_FALSE(m_buildinFlags.back());
    EXPECT_EQ(Names(m_proto->GetCustomerConfigs()), std::vector<std::wstring>{L"bittorrent"});
    EXPECT_TRUE(m_editor.empty());
}

// Tools -> Protocols -> Add took a name of only U+2800, " lead", "x" + U+3000 and
// "a" + U+202E + "b", and the list showed the override raw. Each is refused with the
// configuration's reason, the editor reopening; a name stored before shows escaped.
TEST_F(ProtocolFrameTest, AddRefusesNamesTheOtherEditorsRefuse) {
    const std::wstring kRefused[] = {L"\u2800", L" lead", L"x\u3000", L"a\u202Eb"};
    for (const std::wstring& name : kRefused) {
        m_editor.push_back([name](ApplicationConfig& app) {
            app.name = name;
            app.ports = "7000";
            return true;
        });
    }
    m_editor.push_back([](ApplicationConfig&) { return false; });
    std::vector<wxString> messages(std::size(kRefused));
    wxTEST_DIALOG(Command(ID_EDIT_ADD), guitest::MessageAnswer(&messages[0]), guitest::MessageAnswer(&messages[1]),
                  guitest::MessageAnswer(&messages[2]), guitest::MessageAnswer(&messages[3]));
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i], NameRefusalMessage(kRefused[i], kMaxApplicationName, "length")) << messages[i];
    }
    EXPECT_TRUE(m_proto->GetCustomerConfigs().empty());
    EXPECT_TRUE(m_editor.empty());

    // One that reached the list past the editor (an older file) shows its override visibly.
    m_proto->GetCustomerConfigs().push_back(PortApp(L"a\u202Eb", "7000"));
    m_frame->GetModel()->Refresh();
    const wxString shown = Cell(6, AppModuleModel::COL_NAME);
    EXPECT_EQ(shown.Find(wxUniChar(0x202E)), wxNOT_FOUND) << shown;
    EXPECT_EQ(shown, ToDisplayText(wxString(L"a\u202Eb")));
    m_proto->GetCustomerConfigs().clear();
}

TEST_F(ProtocolFrameTest, DeleteMoveAndTheToolsTheSelectionEnables) {
    for (const auto& [name, port] : {std::pair{L"a", "9001"}, {L"b", "9002"}, {L"c", "9003"}}) {
        ASSERT_TRUE(m_proto->AddCustomerApplication(PortApp(name, port)));
    }
    m_frame->GetModel()->Refresh();
    m_frame->SelectRow(-1);
    for (int id : {ID_EDIT_EDIT, ID_EDIT_DELETE, ID_EDIT_UP, ID_EDIT_DOWN}) {
        EXPECT_FALSE(Enabled(id)) << id << " without a selection";
    }
    m_frame->SelectRow(4);  // SMTP, just before Others
    EXPECT_TRUE(Enabled(ID_EDIT_EDIT));
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE)) << "built-in";
    EXPECT_TRUE(Enabled(ID_EDIT_UP));
    EXPECT_FALSE(Enabled(ID_EDIT_DOWN)) << "would pass Others";
    m_frame->SelectRow(5);
    EXPECT_FALSE(Enabled(ID_EDIT_UP));
    EXPECT_FALSE(Enabled(ID_EDIT_DOWN));

    // Moves keep the moved application selected.
    m_frame->SelectRow(6);
    Command(ID_EDIT_DOWN);
    EXPECT_EQ(Names(m_proto->GetCustomerConfigs()), (std::vector<std::wstring>{L"b", L"a", L"c"}));
    EXPECT_EQ(SelectedName(), L"a");
    guitest::Settle();
    EXPECT_TRUE(NoticeShown());
    m_frame->SelectRow(1);
    Command(ID_EDIT_UP);
    EXPECT_EQ(m_proto->GetBuildinConfigs()[0].name, L"QQ");
    EXPECT_EQ(SelectedName(), L"QQ");

    // Under a search the selection follows the application by name, not the row.
    Search("a");  // matches "a" and the descriptions holding an "a"
    const int row = m_frame->GetModel()->Rows().FindRow(L"a");
    ASSERT_GE(row, 0);
    m_frame->SelectRow(row);
    Command(ID_EDIT_DOWN);
    EXPECT_EQ(Names(m_proto->GetCustomerConfigs()), (std::vector<std::wstring>{L"b", L"c", L"a"}));
    EXPECT_EQ(SelectedName(), L"a");

    // A search that finds nothing leaves every selection tool disabled.
    Search("no such application");
    EXPECT_EQ(m_frame->GetModel()->Rows().Count(), 0);
    for (int id : {ID_EDIT_EDIT, ID_EDIT_DELETE, ID_EDIT_UP, ID_EDIT_DOWN}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    Search("");

    // Delete behind warning 5: No keeps, Yes deletes, switched off deletes at once.
    const int rowC = m_frame->GetModel()->Rows().FindRow(L"c");
    m_frame->SelectRow(rowC);
    EXPECT_TRUE(Enabled(ID_EDIT_DELETE));
    wxTEST_DIALOG(Command(ID_EDIT_DELETE), guitest::DialogAnswer(wxID_NO));
    EXPECT_EQ(m_proto->GetCustomerConfigs().size(), 3u);
    wxTEST_DIALOG(Command(ID_EDIT_DELETE), guitest::DialogAnswer(wxID_YES));
    EXPECT_EQ(Names(m_proto->GetCustomerConfigs()), (std::vector<std::wstring>{L"b", L"a"}));
    m_config.General().EnableWarning(5, false);
    m_frame->SelectRow(m_frame->GetModel()->Rows().FindRow(L"b"));
    Command(ID_EDIT_DELETE);
    EXPECT_EQ(Names(m_proto->GetCustomerConfigs()), std::vector<std::wstring>{L"a"});

    // A row whose application went behind the window's back: no notice, the rows follow.
    HideNotice();
    m_frame->SelectRow(m_frame->GetModel()->Rows().FindRow(L"a"));
    ASSERT_TRUE(m_proto->DeleteCustomerApplication(L"a"));
    Command(ID_EDIT_DELETE);
    guitest::Settle();
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(m_frame->GetModel()->Rows().FindRow(L"a"), -1);
}

TEST_F(ProtocolFrameTest, ResetToDefaultAsksAndRefusesAPortAUserApplicationHolds) {
    ApplicationConfig smtp = m_proto->GetBuildinConfigs()[4];
    smtp.ports = "2525";
    ASSERT_TRUE(m_proto->ModifyBuildinApplication(smtp));
    ASSERT_TRUE(m_proto->AddCustomerApplication(PortApp(L"relay", "25")));
    m_frame->GetModel()->Refresh();

    wxTEST_DIALOG(Command(ProtocolFrame::ID_RESET), guitest::DialogAnswer(wxID_NO));
    EXPECT_EQ(m_proto->GetBuildinConfigs()[4].ports, "2525");
    wxString message;
    wxTEST_DIALOG(Command(ProtocolFrame::ID_RESET), guitest::DialogAnswer(wxID_YES), guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "The port \"25\" is used by other application already!");
    EXPECT_EQ(m_proto->GetBuildinConfigs()[4].ports, "2525");
    guitest::Settle();
    EXPECT_FALSE(NoticeShown());

    ASSERT_TRUE(m_proto->DeleteCustomerApplication(L"relay"));
    wxTEST_DIALOG(Command(ProtocolFrame::ID_RESET), guitest::DialogAnswer(wxID_YES));
    EXPECT_EQ(m_proto->GetBuildinConfigs()[4].ports, "25");
    EXPECT_EQ(Cell(4, AppModuleModel::COL_RECOGNITION), "Port: 25");
    guitest::Settle();
    EXPECT_TRUE(NoticeShown());
}

TEST_F(ProtocolFrameTest, HeaderClicksKeepTheConfigurationOrder) {
    DataViewCtrlEx* list = m_frame->GetList();
    wxDataViewColumn* name = list->GetColumn(1);
    name->SetSortOrder(true);
    m_frame->GetModel()->Resort();
    EXPECT_EQ(Cell(0, AppModuleModel::COL_NAME), "HTTP");
    EXPECT_EQ(Cell(5, AppModuleModel::COL_NAME), "Others");
}

}  // namespace
