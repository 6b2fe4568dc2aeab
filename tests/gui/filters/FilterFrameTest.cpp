// The filter manager over the real filter configuration in the test's folder:
// add, edit, duplicate, delete, search, import and export.
#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/filters/FilterEditDlg.h"
#include "gui/filters/FilterFrame.h"
#include "gui/filters/FilterListCtrl.h"
#include "gui/events/AdvEventDlg.h"
#include "gui/events/EventFrame.h"
#include "gui/events/PktEventDlg.h"
#include "gui/events/StatEventDlg.h"
#include "gui/filters/FilterRuleAddressDlg.h"
#include "gui/filters/FilterRuleErrorDlg.h"
#include "gui/filters/FilterRuleLengthDlg.h"
#include "gui/filters/FilterRulePatternDlg.h"
#include "gui/filters/FilterRulePortDlg.h"
#include "gui/filters/FilterRuleProtoDlg.h"
#include "gui/filters/FilterRuleValueDlg.h"
#include "gui/filters/RuleEditCtrl.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/StreamCtrl.h"
#include "gui/options/NameTableFrame.h"
#include "gui/options/ProtocolFrame.h"
#include "gui/overview/GraphFrame.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/RuleData.h"
#include "tests/gui/filters/FilterTestSupport.h"

namespace {

FilterData* Named(const std::wstring& name, const std::wstring& comment = L"") {
    auto* filter = new FilterData();
    filter->SetName(name.c_str());
    filter->SetComment(comment.c_str());
    auto* rule = new RuleDataPort();
    rule->SetPorts1(PORT_LIST, "25");
    filter->AddRuleData(rule);
    return filter;
}

class FilterManager : public ::testing::Test {
protected:
    FilterManager() {
        for (const wchar_t* name : {L"dns", L"web", L"mail"}) {
            Filters().AddFilter(Named(name, std::wstring(L"about ") + name));
        }
        m_window = FilterFrame::Show(m_frame.get());
        guitest::PumpUntil([&] { return m_window->IsShownOnScreen(); });
    }
    ~FilterManager() override {
        if (m_window) {
            m_window->Destroy();
            guitest::Settle();
        }
    }

    static IFilterConfig& Filters() { return *GetConfigManager()->GetFilterConfig(); }
    FilterListCtrl* List() const { return m_window->GetList(); }
    std::vector<std::wstring> Shown() const {
        std::vector<std::wstring> names;
        for (long row = 0; row < List()->GetItemCount(); ++row) {
            names.push_back(List()->GetFilter(row)->GetName());
        }
        return names;
    }
    std::vector<std::wstring> Stored() const {
        std::vector<std::wstring> names;
        for (const FilterData* filter : Filters().GetFilters()) {
            names.push_back(filter->GetName());
        }
        return names;
    }
    // What the window answers to the update-UI of a tool.
    bool Enabled(int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_window->GetEditToolBar());
        m_window->GetEditToolBar()->GetEventHandler()->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }
    void Command(int id) { filtertest::MenuPick(m_window, id); }
    // Runs a command that opens the filter editor; act answers it.
    void WithEditor(int id, const std::function<void(FilterEditDlg&)>& act) {
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            auto* editor = dynamic_cast<FilterEditDlg*>(&shown);
            ASSERT_NE(editor, nullptr);
            act(*editor);
        });
        Command(id);
    }
    void SetDeleteWarning(bool on) {
        GetConfigManager()->GetGeneralConfig()->EnableWarning(4, on);
    }
    // Runs call, answering the warning it shows with button; false when none was shown.
    bool AnswerWarning(int button, const std::function<void()>& call) {
        bool shown = false;
        guitest::ModalAnswer answer([&](wxDialog& warning) {
            shown = true;
            guitest::PressButton(&warning, button);
        });
        call();
        return shown;
    }

    guitest::TestConfig m_config;
    guitest::TestFrame m_frame{wxSize(900, 650)};
    wxWeakRef<FilterFrame> m_window;
};

using Names = std::vector<std::wstring>;

TEST_F(FilterManager, ListsAddsAndEditsThroughTheEditor) {
    EXPECT_EQ(FilterFrame::Show(m_frame.get()), m_window.get());
    EXPECT_EQ(Shown(), (Names{L"dns", L"web", L"mail"}));
    EXPECT_FALSE(Enabled(ID_EDIT_EDIT));
    EXPECT_FALSE(Enabled(ID_EDIT_DUPLICATE));
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE));
    EXPECT_FALSE(Enabled(ID_EDIT_EXPORT_SELECTED));
    EXPECT_TRUE(Enabled(ID_EDIT_ADD));
    guitest::SaveScreenshot(m_window, "filters_filter_manager");

    WithEditor(ID_EDIT_ADD, [](FilterEditDlg& editor) {
        editor.GetNameText()->SetValue("ssh");
        std::unique_ptr<FilterData> rules(Named(L"x"));
        editor.GetRuleEditor()->SetRules(rules->GetRuleDatas());
        guitest::PressButton(&editor, wxID_OK);
    });
    EXPECT_EQ(Shown(), (Names{L"dns", L"web", L"mail", L"ssh"}));

    List()->SelectOnly(1);
    EXPECT_TRUE(Enabled(ID_EDIT_EDIT));
    WithEditor(ID_EDIT_EDIT, [](FilterEditDlg& editor) {
        EXPECT_EQ(editor.GetTitle(), "Edit Filter");
        editor.GetNameText()->SetValue("http");
        guitest::PressButton(&editor, wxID_OK);
    });
    WithEditor(ID_EDIT_DUPLICATE, [](FilterEditDlg& editor) {
        EXPECT_EQ(editor.GetNameText()->GetValue(), "http (copy)");
        guitest::PressButton(&editor, wxID_OK);
    });
    m_config.Reopen();
    EXPECT_EQ(Stored(), (Names{L"dns", L"http", L"mail", L"ssh", L"http (copy)"}));
}

TEST_F(FilterManager, DeletesEverySelectedRowWithAndWithoutTheWarning) {
    List()->SelectItem(0);
    List()->SelectItem(2);
    SetDeleteWarning(true);
    EXPECT_TRUE(AnswerWarning(wxID_NO, [&] { Command(ID_EDIT_DELETE); }));
    EXPECT_EQ(Stored(), (Names{L"dns", L"web", L"mail"}));
    EXPECT_TRUE(AnswerWarning(wxID_YES, [&] { Command(ID_EDIT_DELETE); }));
    EXPECT_EQ(Stored(), (Names{L"web"}));
    EXPECT_EQ(Shown(), (Names{L"web"}));
    EXPECT_EQ(List()->GetSelectedItemCount(), 0);

    SetDeleteWarning(false);
    List()->SelectItem(0);
    EXPECT_FALSE(AnswerWarning(wxID_NO, [&] { Command(ID_EDIT_DELETE); }));
    EXPECT_TRUE(Stored().empty());
}

TEST_F(FilterManager, SearchFindsNameThenCommentAndCancelShowsAll) {
    wxSearchCtrl* search = m_window->GetEditToolBar()->GetSearchCtrl();
    ASSERT_NE(search, nullptr);
    const auto send = [&](wxEventType type) {
        wxCommandEvent event(type, ID_EDIT_SEARCH);
        event.SetEventObject(search);
        search->GetEventHandler()->ProcessEvent(event);
    };
    search->ChangeValue("about w");
    EXPECT_EQ(Shown(), (Names{L"dns", L"web", L"mail"}));  // typing alone does not search
    send(wxEVT_TEXT_ENTER);
    EXPECT_EQ(Shown(), (Names{L"web"}));
    search->ChangeValue("Mail");
    send(wxEVT_SEARCHCTRL_SEARCH_BTN);
    EXPECT_EQ(Shown(), Names{});
    send(wxEVT_SEARCHCTRL_CANCEL_BTN);
    EXPECT_EQ(search->GetValue(), "");
    EXPECT_EQ(Shown(), (Names{L"dns", L"web", L"mail"}));
}

TEST_F(FilterManager, ExportAndImportRoundTripAndFailuresChangeNothing) {
    const wxString folder = guitest::TestHome();
    List()->SelectItem(1);
    m_window->ExportTo(folder + "selected", true);
    ASSERT_TRUE(wxFileExists(folder + "selected.flt"));
    m_window->ExportTo(folder + "all.flt", false);
    ASSERT_TRUE(wxFileExists(folder + "all.flt"));

    wxString message;
    wxTEST_DIALOG(m_window->ExportTo(folder + "no/such/folder/x.flt", false), guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "Export filters failed!");

    // Delete everything, then import the selection and all.
    SetDeleteWarning(false);
    for (long row = 0; row < List()->GetItemCount(); ++row) {
        List()->SelectItem(row);
    }
    Command(ID_EDIT_DELETE);
    ASSERT_TRUE(Stored().empty());
    IGeneralConfig& general = *GetConfigManager()->GetGeneralConfig();
    general.EnableWarning(13, true);
    const std::wstring folderBefore = general.GetDefaultPath();
    EXPECT_TRUE(AnswerWarning(wxID_NO, [&] { m_window->ImportFrom(folder + "all.flt"); }));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(general.GetDefaultPath(), folderBefore);
    general.EnableWarning(13, false);
    m_window->ImportFrom(folder + "selected.flt");
    EXPECT_EQ(Shown(), (Names{L"web"}));
    m_window->ImportFrom(folder + "all.flt");
    EXPECT_EQ(Stored(), (Names{L"web", L"dns", L"mail"}));
    EXPECT_EQ(Filters().GetFilter(L"mail")->GetComment(), L"about mail");

    // A damaged file: refused with its message, nothing changed.
    wxFFile damaged(folder + "damaged.flt", "w");
    damaged.Write("<not a filter file");
    damaged.Close();
    message.clear();
    wxTEST_DIALOG(m_window->ImportFrom(folder + "damaged.flt"), guitest::MessageAnswer(&message));
    // The box names the file, the line and what is wrong.
    EXPECT_EQ(message, "Import filters failed!\n\n\"" + folder +
                           "damaged.flt\" is damaged at line 1: not well-formed (invalid token).")
        << message;
    EXPECT_EQ(Stored(), (Names{L"web", L"dns", L"mail"}));
}

TEST_F(FilterManager, ImportAtTheLimitSaysWhatItDidAndAnEmptyExportAllIsWritten) {
    const wxString folder = guitest::TestHome();
    m_window->ExportTo(folder + "three.flt", false);
    List()->SelectItem(1);
    m_window->ExportTo(folder + "web.flt", true);
    GetConfigManager()->GetGeneralConfig()->EnableWarning(13, false);

    // Exporting all of no filters writes a file that imports as nothing; no failure.
    SetDeleteWarning(false);
    for (long row = 0; row < List()->GetItemCount(); ++row) {
        List()->SelectItem(row);
    }
    Command(ID_EDIT_DELETE);
    ASSERT_TRUE(Stored().empty());
    m_window->ExportTo(folder + "none", false);  // an unexpected message box fails the test
    ASSERT_TRUE(wxFileExists(folder + "none.flt"));
    m_window->ImportFrom(folder + "none.flt");
    EXPECT_TRUE(Stored().empty());

    // 499 filters, "dns" among them: the file's dns replaces, web fills the 500th
    // place, mail is refused, and the window says so.
    Filters().AddFilter(Named(L"dns", L"old"));
    for (int i = 0; i < 498; ++i) {
        Filters().AddFilter(Named(L"filler " + std::to_wstring(i), L""));
    }
    List()->Reload();
    wxString message;
    wxTEST_DIALOG(m_window->ImportFrom(folder + "three.flt"), guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "The import met the limit of 500 filters: 1 added, 1 replaced, 1 refused.");
    EXPECT_EQ(Filters().GetFilters().size(), 500u);
    EXPECT_EQ(Filters().GetFilter(L"dns")->GetComment(), L"about dns");
    EXPECT_NE(Filters().GetFilter(L"web"), nullptr);
    EXPECT_EQ(Filters().GetFilter(L"mail"), nullptr);
    EXPECT_EQ(List()->GetItemCount(), 500) << "the list shows what was taken";

    // An import that fills the last place says so too; one below the limit does not.
    ASSERT_TRUE(Filters().DeleteFilter(L"web"));
    ASSERT_TRUE(Filters().DeleteFilter(L"filler 0"));
    List()->Reload();
    m_window->ImportFrom(folder + "web.flt");  // 499 filters: an unexpected message box fails the test
    ASSERT_TRUE(Filters().DeleteFilter(L"web"));
    ASSERT_TRUE(Filters().AddFilter(Named(L"filler 0", L"")));
    List()->Reload();
    message.clear();
    wxTEST_DIALOG(m_window->ImportFrom(folder + "web.flt"), guitest::MessageAnswer(&message));
    EXPECT_EQ(message, "The import met the limit of 500 filters: 1 added, 0 replaced, 0 refused.");
}

// A filter file whose one filter had a 100 MB name froze the window for minutes
// and was stored; names the editor refuses were imported too.
TEST_F(FilterManager, ImportRefusesFilesFarTooLargeAndFiltersTheEditorRefuses) {
    const wxString folder = guitest::TestHome();
    GetConfigManager()->GetGeneralConfig()->EnableWarning(13, false);
    Filters().GetFilters().push_back(Named(L"evil\u202etxt.exe"));  // as a hand-made file could hold it
    Filters().GetFilters().push_back(Named(std::wstring(101, L'f')));
    Filters().AddFilter(Named(L"ssh"));
    m_window->ExportTo(folder + "mixed.flt", false);
    Filters().DeleteFilter(L"evil\u202etxt.exe");
    Filters().DeleteFilter(std::wstring(101, L'f'));
    Filters().DeleteFilter(L"ssh");
    List()->Reload();

    wxString message;
    wxTEST_DIALOG(m_window->ImportFrom(folder + "mixed.flt"), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("2 entries of the file were refused")) << message;
    EXPECT_EQ(Stored(), (std::vector<std::wstring>{L"dns", L"web", L"mail", L"ssh"}));

    // One byte past what any filter list makes: refused by its size, unread.
    const wxString huge = folder + "huge.flt";
    {
        wxFFile out(huge, "w");
        const std::string head = "<?xml version=\"1.0\"?>";
        out.Write(head.data(), head.size());
        ASSERT_EQ(fseeko(out.fp(), off_t(IFilterConfig::kMaxImportBytes), SEEK_SET), 0);
        out.Write(" ", 1);
    }
    Filters().SetNeedSave(false);
    message.clear();
    wxTEST_DIALOG(m_window->ImportFrom(huge), guitest::MessageAnswer(&message));
    EXPECT_TRUE(message.StartsWith("Import filters failed!\n\n")) << message;
    EXPECT_TRUE(message.Contains("is too large to import")) << message;
    EXPECT_EQ(Stored(), (std::vector<std::wstring>{L"dns", L"web", L"mail", L"ssh"}));
    EXPECT_FALSE(Filters().IsNeedSave());
}

// A main window over the whole work area, as the program's is, under a window
// manager that frames and places what is shown.
wxRect OpenMainOverWorkArea(guitest::TestFrame& main) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    main.get()->SetSize(area);
    guitest::WaitUntilPlaced(main.get());
    return area;
}

// window, a manager just opened over main, once the window manager has placed it:
// centred on main and whole inside area.
void ExpectCentredAndWhole(wxWindow* main, wxWindow* window, const wxRect& area) {
    ASSERT_NE(window, nullptr);
    guitest::WaitUntilPlaced(window);
    guitest::Settle();
    // A top-level window's rectangle is in screen pixels.
    const wxRect owner = main->GetRect();
    const wxRect own = window->GetRect();
    const wxPoint off = (own.GetPosition() + own.GetSize() / 2) - (owner.GetPosition() + owner.GetSize() / 2);
    EXPECT_LE(std::abs(off.x), 40) << "not centred on the main window: " << own.x << "," << own.y;
    EXPECT_LE(std::abs(off.y), 40) << "not centred on the main window: " << own.x << "," << own.y;
    EXPECT_TRUE(area.Contains(own)) << own.x << "," << own.y << " " << own.width << "x" << own.height
                                    << " outside the work area " << area.width << "x" << area.height;
}

}  // namespace

// The name table used to open off centre (bottom right, partly below a 1280x800
// screen) the first time it was opened after a rule dialog had been used and
// cancelled from the filter manager, and centred when opened first or again. The
// window manager says a hidden dialog has no frame; wx took that for the frame of
// every later window, so the next new frame was shown the way a program's first
// window is and measured a few pixels at its first show, where it is centred.
TEST(ManagerPlacement, NameTableOpensCentredAfterARuleDialogWasCancelled) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager to place the windows";
    }
    guitest::TestConfig config;
    GetConfigManager()->GetFilterConfig()->AddFilter(Named(L"HTTP"));
    guitest::TestFrame main(wxDisplay(0u).GetClientArea().GetSize(), "Tarvine");
    const wxRect area = OpenMainOverWorkArea(main);

    wxWeakRef<FilterFrame> filters = FilterFrame::Show(main.get());
    guitest::PumpUntil([&] { return filters->IsShownOnScreen(); });
    filters->GetList()->SelectOnly(0);
    bool ruleShown = false;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (auto* editor = dynamic_cast<FilterEditDlg*>(&shown)) {
            StreamCtrl* tree = editor->GetRuleEditor()->GetTree();
            StreamCtrl::Cookie cookie;
            StreamItem* port = tree->GetFirstChild(tree->GetRootItem(), cookie);
            ASSERT_NE(port, nullptr);
            editor->GetRuleEditor()->EditItem(port);
            guitest::PressButton(editor, wxID_CANCEL);
        } else {
            ruleShown = dynamic_cast<FilterRulePortDlg*>(&shown) != nullptr;
            guitest::Settle();
            guitest::PressButton(&shown, wxID_CANCEL);
        }
    });
    filtertest::MenuPick(filters, ID_EDIT_EDIT);
    EXPECT_TRUE(ruleShown) << "the Port rule's dialog did not open";
    filters->Close();
    guitest::PumpUntil([&] { return !filters; });

    wxWeakRef<NameTableFrame> names = NameTableFrame::Show(main.get());
    ExpectCentredAndWhole(main.get(), names, area);
    guitest::SaveScreen("filters_name_table_after_rule_dialog");
    names->Destroy();
    guitest::Settle();
}

// Not only the rule dialogs: any dialog hidden while the program goes on (each
// kind of rule and event dialog, cancelled and kept a moment, as a rule dialog is
// while its filter's editor stays open) left the next manager frame, whichever,
// off centre. Each manager comes twice.
TEST(ManagerPlacement, EveryManagerOpensCentredAfterEachKindOfDialog) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager to place the windows";
    }
    guitest::TestConfig config;
    guitest::TestFrame main(wxDisplay(0u).GetClientArea().GetSize(), "Tarvine");
    const wxRect area = OpenMainOverWorkArea(main);

    using Make = std::function<wxDialog*(wxWindow*)>;
    using Open = std::function<wxTopLevelWindow*(wxWindow*)>;
    const Open filters = [](wxWindow* parent) { return FilterFrame::Show(parent); };
    const Open events = [](wxWindow* parent) { return EventFrame::Show(parent); };
    const Open graphs = [](wxWindow* parent) { return ShowGraphFrame(parent); };
    const Open protocols = [](wxWindow* parent) { return ProtocolFrame::Show(parent); };
    const Open names = [](wxWindow* parent) { return NameTableFrame::Show(parent); };
    struct Row {
        const char* dialog;
        Make make;
        const char* manager;
        Open open;
    };
    const Row table[] = {
        {"address rule", [](wxWindow* p) { return new FilterRuleAddressDlg(p, nullptr); }, "name table", names},
        {"error rule", [](wxWindow* p) { return new FilterRuleErrorDlg(p, nullptr); }, "filters", filters},
        {"length rule", [](wxWindow* p) { return new FilterRuleLengthDlg(p, nullptr); }, "events", events},
        {"pattern rule", [](wxWindow* p) { return new FilterRulePatternDlg(p, nullptr); }, "graphs", graphs},
        {"port rule", [](wxWindow* p) { return new FilterRulePortDlg(p, nullptr); }, "protocols", protocols},
        {"protocol rule", [](wxWindow* p) { return new FilterRuleProtoDlg(p, nullptr); }, "name table", names},
        {"value rule", [](wxWindow* p) { return new FilterRuleValueDlg(p, nullptr); }, "filters", filters},
        {"packet event", [](wxWindow* p) { return new PktEventDlg(p, "Create Packet Event", nullptr); }, "events",
         events},
        {"statistic event",
         [](wxWindow* p) {
             return new StatEventDlg(p, "Create Statistic Event", nullptr, [] { return nullptr; });
         },
         "graphs", graphs},
        {"advanced event", [](wxWindow* p) { return new AdvEventDlg(p, "Edit Advanced Event", nullptr, {}); },
         "protocols", protocols},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(std::string(row.manager) + " after the " + row.dialog + " dialog");
        wxDialog* dialog = row.make(main.get());
        {
            guitest::ModalAnswer answer([](wxDialog& shown) {
                guitest::WaitUntilPlaced(&shown);
                guitest::PressButton(&shown, wxID_CANCEL);
            });
            dialog->ShowModal();
        }
        guitest::Settle();
        dialog->Destroy();
        guitest::Settle();
        wxWeakRef<wxTopLevelWindow> window = row.open(main.get());
        ExpectCentredAndWhole(main.get(), window, area);
        if (window) {
            window->Destroy();
        }
        guitest::PumpUntil([&] { return !window; });
    }
}
