/*
 * Checks the application editor at two levels: plain calls on port texts and on the editor's input
 * struct, and real dialogs built over an ApplicationConfig record. The AppEditor fixture starts
 * the module root in a test home, gives the GUI its config manager and opens a parent frame. RunOk
 * then opens a dialog, lets a lambda type into it and runs the validate and transfer steps by
 * hand, so that no modal loop is needed, and the test compares the record with what was typed. The
 * last test carries its record on through the saved configuration, a restart of the root and a
 * capture load, and there the order of the steps matters.
 */
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/TracePageContext.h"
#include "gui/filters/FilterListCtrl.h"
#include "gui/filters/FilterPickerDlg.h"
#include "gui/hosts/AppEditDlg.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "probecore/include/AppObject.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IProtoConfig.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/IVaEngine.h"
#include "tests/gui/support/GuiTestKit.h"

// The application editor: what OK takes and refuses, what a built-in application
// keeps, the smell-rule actions through the real filter dialogs, and an
// application made by port that the engine then finds in a capture.
namespace {

using guitest::kCaptures;

// The rows pin the format down: one port, a comma list without blanks, or a single range whose
// ends may be equal. A range cannot be part of a list ("80-90,100"), a leading zero fails ("080"),
// and at the bounds 65535 passes while 0 and 65536 do not.
TEST(AppEditChecks, PortTexts) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"80", true},          {"80,8080", true},   {"8000-8010", true}, {"65535", true},  {"1900-1900", true},
        {"80-90,100", false},  {"0", false},        {"65536", false},    {"080", false},   {"80, 8080", false},
        {"", false},           {"8010-8000", false}, {"80,", false},     {"-80", false},   {"80-", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidPortText(c.text), c.valid) << c.text;
    }
}

// Each input reads: name, whether the name is checked, port text, whether the port field is
// enabled, whether the method is by port, whether a smell rule is set. The disabled checks matter
// as much as the others: "80-" is refused with the port field enabled and accepted with it
// disabled.
TEST(AppEditChecks, OkChecksNameThenPortsThenRule) {
    // Fifty is the longest name accepted, so adding "x" gives 51 and fails. Adding U+0301 also
    // gives 51 characters, but the mark composes with the last "n" into one letter, and the length
    // is taken after that: 50, accepted.
    const wxString fifty(50, 'n');
    const struct {
        AppEditInput input;
        AppEditField field;
        const char* message;
    } cases[] = {
        {{fifty, true, "80", true, true, false}, APP_FIELD_NONE, ""},
        {{fifty + "x", true, "80", true, true, false}, APP_FIELD_NAME, "The length of protocol name should be 1 - 50."},
        {{"", true, "80", true, true, false}, APP_FIELD_NAME, "The length of protocol name should be 1 - 50."},
        {{"", false, "80", true, true, false}, APP_FIELD_NONE, ""},  // a built-in name is not checked
        {{"web", true, "80-", true, true, false}, APP_FIELD_PORTS, "Port format invalid!"},
        {{"web", true, "80-", false, true, false}, APP_FIELD_NONE, ""},  // the port field is disabled
        {{"web", true, "bad", false, false, false}, APP_FIELD_RULE, "Please set smell rule!"},
        {{"web", true, "bad", false, false, true}, APP_FIELD_NONE, ""},
        // Names every other editor refuses were taken here, stored raw and shown as
        // is; then they were refused with the length message, an NFD name and an
        // emoji name too. Now the one policy: composed, then checked, saying why.
        {{wxString(L"\u2800"), true, "80", true, true, false}, APP_FIELD_NAME,
         "The name holds no visible letter, digit, punctuation or symbol."},
        {{" lead", true, "80", true, true, false}, APP_FIELD_NAME, "The name may not begin or end with a blank."},
        {{wxString(L"x\u3000"), true, "80", true, true, false}, APP_FIELD_NAME,
         "The name may not begin or end with a blank."},
        {{wxString(L"a\u202Eb"), true, "80", true, true, false}, APP_FIELD_NAME,
         "The name holds a character that shows as nothing or moves the text (U+202E at position 2)."},
        {{wxString(L"cafe\u0301"), true, "80", true, true, false}, APP_FIELD_NONE, ""},
        {{wxString(L"\u2615\ufe0f app"), true, "80", true, true, false}, APP_FIELD_NONE, ""},
        {{fifty + L"\u0301", true, "80", true, true, false}, APP_FIELD_NONE, ""},  // 50 once composed
    };
    for (const auto& c : cases) {
        // A fresh string for each row: an accepted input has to leave it empty, which is what the
        // APP_FIELD_NONE rows compare with.
        wxString message;
        EXPECT_EQ(CheckAppEditInput(c.input, message), c.field) << c.input.name << " " << c.input.ports;
        EXPECT_EQ(message, c.message);
    }
}

// Gives each test its own module root, configuration and parent frame, so a filter or application
// added by one test is added to the root that this test started.
class AppEditor : public ::testing::Test {
protected:
    // The order runs from the root to its config manager to the window: the manager is fetched
    // from the initialised root and handed to the GUI before a frame or dialog is built.
    void SetUp() override {
        IModuleRoot::Initialize(guitest::TestHome() + "program");
        SetConfigManager(IModuleRoot::GetConfigManager());
        frame = std::make_unique<guitest::TestFrame>(wxSize(900, 700), "editor");
    }
    // Undoes SetUp backwards: the windows go first, then the GUI's pointer to the config manager
    // is cleared, and last the root that handed it out is released, so that no window is left
    // using a manager that is gone.
    void TearDown() override {
        frame.reset();
        page.reset();
        SetConfigManager(nullptr);
        IModuleRoot::RealseInstance();
    }

    // Builds a shown dialog over record, lets fn act on it, then ends it as OK
    // would (Validate, TransferDataFromWindow); returns whether OK went through.
    bool RunOk(ApplicationConfig& record, bool builtIn, const std::function<void(AppEditDlg&)>& fn,
               const std::string& shot = "") {
        // The dialog works on the caller's record, not on one of its own, which is why the tests
        // can read the outcome from the record after this function returns.
        AppEditDlg dialog(frame->get(), "Edit Application Protocol", record, builtIn);
        dialog.Show();
        guitest::Settle();
        // Sends the update-UI events now instead of waiting for idle time, so that fn finds the
        // controls already enabled or disabled to match the record.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        fn(dialog);
        if (!shot.empty()) {
            guitest::ExpectDialogWhole(guitest::LookAtDialog(dialog, shot));
        }
        bool ok = false;
        wxString message;
        // A refusal shows its message box; it is answered and kept.
        {
            // Lives for the Validate call alone. Without it the message box of a refusal would
            // wait for a user and the test would hang.
            guitest::ModalAnswer answer([](wxDialog& box) { box.EndModal(wxID_OK); });
            ok = dialog.Validate();
        }
        // The typed fields are transferred after a passed Validate and not otherwise. The tests
        // that expect an unchanged record after a refusal rest on this condition.
        if (ok) {
            dialog.TransferDataFromWindow();
        }
        dialog.Hide();
        return ok;
    }

    // Parent of the dialogs; the tests destroy theirs before TearDown drops it.
    std::unique_ptr<guitest::TestFrame> frame;
    std::unique_ptr<TracePageContext> page;
};

TEST_F(AppEditor, ANewApplicationByPortIsStoredAsTyped) {
    ApplicationConfig record;
    record.name = L"Untitled";
    record.appType = 2001;
    // The record starts by port without the test saying so, hence the enabled port text and the
    // disabled smell count. The lambda first checks this starting state and then types over it.
    EXPECT_TRUE(RunOk(record, false, [](AppEditDlg& dialog) {
        EXPECT_TRUE(dialog.GetNameText()->IsEnabled());
        EXPECT_TRUE(dialog.GetPortText()->IsEnabled());
        EXPECT_FALSE(dialog.GetSmellCountSpin()->IsEnabled()) << "smell controls follow the method";
        EXPECT_EQ(dialog.GetMaxFlowsSpin()->GetMin(), 100);
        EXPECT_EQ(dialog.GetMaxFlowsSpin()->GetMax(), 50000);
        EXPECT_EQ(dialog.GetSmellCountSpin()->GetMin(), 1);
        EXPECT_EQ(dialog.GetSmellCountSpin()->GetMax(), 50);
        EXPECT_EQ(dialog.GetRuleText()->GetValue(), "[No smell rule]");
        dialog.GetNameText()->SetValue("SSDP");
        dialog.GetDescriptionText()->SetValue("Service discovery");
        dialog.GetPortText()->SetValue("1900");
        dialog.GetTransportChoice()->SetSelection(0);
        dialog.GetMaxFlowsSpin()->SetValue(500);
    }, "app_edit_new"));
    EXPECT_EQ(record.name, L"SSDP");
    EXPECT_EQ(record.description, L"Service discovery");
    EXPECT_EQ(record.ports, "1900");
    // The stored value is the choice's index plus one: selection 0 becomes 1 here, and in the
    // built-in test selection 2 becomes 3.
    EXPECT_EQ(record.transType, 1);
    EXPECT_EQ(record.maxFlows, 500u);
    EXPECT_TRUE(record.baseOnPort);

    // Refusals leave the record as it was.
    for (const char* ports : {"8010-8000", "080", "80, 81"}) {
        // The name "SSDP" from the first run is still valid, so the port text alone causes each
        // refusal: a reversed range, a leading zero, a blank after the comma. The transfer is then
        // skipped and "1900" stays.
        EXPECT_FALSE(RunOk(record, false, [&](AppEditDlg& dialog) { dialog.GetPortText()->SetValue(ports); }))
            << ports;
        EXPECT_EQ(record.ports, "1900");
    }
}

TEST_F(AppEditor, SmellingWithoutARuleIsRefusedAndAnUncheckedPortTextKeepsTheOldPorts) {
    ApplicationConfig record;
    record.name = L"Mine";
    record.ports = "7000";
    // Used twice, without and with a rule in the record, so that the rule is the one thing that
    // differs between the refused and the accepted run.
    auto bySmell = [](AppEditDlg& dialog) {
        dialog.GetBySmellButton()->SetValue(true);
        // Setting a radio button from code sends no event, so the choice is announced by hand, and
        // the update-UI pass after it brings the controls in line with the new method.
        wxCommandEvent choose(wxEVT_RADIOBUTTON, AppEditDlg::ID_BY_SMELL);
        dialog.GetEventHandler()->ProcessEvent(choose);
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(dialog.GetPortText()->IsEnabled());
        EXPECT_TRUE(dialog.GetSmellCountSpin()->IsEnabled());
        // Typed into the disabled field on purpose: the text must neither block OK nor reach the
        // record.
        dialog.GetPortText()->SetValue("not ports");
    };
    EXPECT_FALSE(RunOk(record, false, bySmell)) << "Please set smell rule!";
    // The method was switched in the dialog, but the refused OK left the record by port.
    EXPECT_TRUE(record.baseOnPort);

    // An empty filter is enough, since the check asks whether there is a rule and not what it
    // holds.
    record.smellFilter = new FilterData();
    EXPECT_TRUE(RunOk(record, false, bySmell));
    EXPECT_FALSE(record.baseOnPort);
    EXPECT_EQ(record.ports, "7000") << "an invalid text is not stored";
}

TEST_F(AppEditor, ABuiltInApplicationKeepsItsNameDescriptionAndMethod) {
    ApplicationConfig record;
    record.appType = 1002;
    record.name = L"HTTP";
    record.description = L"World Wide Web";
    record.ports = "80";
    record.transType = 9;  // out of range: shown as both
    EXPECT_TRUE(RunOk(record, true, [](AppEditDlg& dialog) {
        EXPECT_FALSE(dialog.GetNameText()->IsEnabled());
        EXPECT_FALSE(dialog.GetDescriptionText()->IsEnabled());
        EXPECT_FALSE(dialog.GetBySmellButton()->IsEnabled());
        EXPECT_EQ(dialog.GetTransportChoice()->GetSelection(), 2);
        // An empty name would be refused for a user's own application. Here it passes unchecked,
        // and neither it nor the new description is stored.
        dialog.GetNameText()->SetValue("");
        dialog.GetDescriptionText()->SetValue("changed");
        dialog.GetPortText()->SetValue("80,8080");
        dialog.GetMaxFlowsSpin()->SetValue(2000);
        // Stored although the application is by port: the smell count does not depend on the
        // method in use.
        dialog.GetSmellCountSpin()->SetValue(7);
    }, "app_edit_builtin"));
    EXPECT_EQ(record.name, L"HTTP");
    EXPECT_EQ(record.description, L"World Wide Web");
    EXPECT_TRUE(record.baseOnPort);
    EXPECT_EQ(record.ports, "80,8080");
    // Traced through: 9 is shown as selection 2, and selection 2 is stored as 3.
    EXPECT_EQ(record.transType, 3) << "stored back valid";
    EXPECT_EQ(record.maxFlows, 2000u);
    EXPECT_EQ(record.smellCount, 7);

    // "Others" has no ports to set.
    ApplicationConfig others;
    others.appType = AppEditDlg::kOthersType;
    others.name = L"Others";
    // "0" is no valid port text, yet OK goes through because the field is disabled, and the text
    // is kept as it was.
    others.ports = "0";
    EXPECT_TRUE(RunOk(others, true, [](AppEditDlg& dialog) {
        EXPECT_FALSE(dialog.GetPortText()->IsEnabled());
        EXPECT_FALSE(dialog.GetTransportChoice()->IsEnabled());
    }));
    EXPECT_EQ(others.ports, "0");
}

TEST_F(AppEditor, CopyFromFilterTakesOnlyARealPickAndSurvivesCancel) {
    IFilterConfig* filters = GetConfigManager()->GetFilterConfig();
    auto* web = new FilterData();
    web->SetName(L"Web traffic");
    ASSERT_TRUE(filters->AddFilter(web));
    ApplicationConfig record;
    record.name = L"Mine";
    // Held by pointer so that it can be destroyed in mid-test while the record lives on. The rule
    // actions are called directly, so the dialog is not shown.
    auto dialog = std::make_unique<AppEditDlg>(frame->get(), "Edit Application Protocol", record, false);

    {
        // The picker cancelled: no rule.
        guitest::ModalAnswer cancel([](wxDialog& picker) { picker.EndModal(wxID_CANCEL); });
        dialog->CopyFromFilter();
        // Proves that the picker did open; without this count, a null rule could also mean that
        // nothing happened at all.
        EXPECT_EQ(cancel.Count(), 1);
    }
    EXPECT_EQ(record.smellFilter, nullptr);

    {
        // The cast to a reference throws if a dialog other than the picker turns up. Row 0 is the
        // filter added above, as the rule text confirms afterwards.
        guitest::ModalAnswer pick([](wxDialog& picker) {
            auto* list = dynamic_cast<FilterPickerDlg&>(picker).GetList();
            list->SelectOnly(0);
            picker.EndModal(wxID_OK);
        });
        dialog->CopyFromFilter();
        EXPECT_EQ(pick.Count(), 1);
    }
    ASSERT_NE(record.smellFilter, nullptr);
    EXPECT_EQ(dialog->GetRuleText()->GetValue(), "Web traffic");
    EXPECT_NE(filters->GetFilter(L"Web traffic"), record.smellFilter) << "a copy of the picked filter";
    // Acts on the record at once, as the copy did; neither waits for OK.
    dialog->RemoveRule();
    EXPECT_EQ(record.smellFilter, nullptr);
    EXPECT_EQ(dialog->GetRuleText()->GetValue(), "[No smell rule]");

    // Leaving the editor without OK keeps a copied rule in the caller's record.
    {
        guitest::ModalAnswer pick([](wxDialog& picker) {
            dynamic_cast<FilterPickerDlg&>(picker).GetList()->SelectOnly(0);
            picker.EndModal(wxID_OK);
        });
        dialog->CopyFromFilter();
    }
    // The editor goes with neither Validate nor the transfer run. The rule must stay usable after
    // that, and reading its name below checks it.
    dialog.reset();
    ASSERT_NE(record.smellFilter, nullptr);
    EXPECT_EQ(record.smellFilter->GetName(), L"Web traffic");
}

TEST_F(AppEditor, AnApplicationMadeByPortIsFoundInTheCapture) {
    ApplicationConfig record;
    record.name = L"Untitled";
    ASSERT_TRUE(RunOk(record, false, [](AppEditDlg& dialog) {
        dialog.GetNameText()->SetValue("SSDP");
        dialog.GetPortText()->SetValue("1900");
        dialog.GetTransportChoice()->SetSelection(0);
    }));
    IProtoConfig* protocols = GetConfigManager()->GetProtoConfig();
    ASSERT_TRUE(protocols->AddCustomerApplication(record));
    // The restart below drops the root that holds the new application, so it has to be saved first
    // for the next root to load it.
    GetConfigManager()->SaveAll();

    // Engines take the applications loaded at start-up: start again.
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
    IModuleRoot::Initialize(guitest::TestHome() + "program");
    SetConfigManager(IModuleRoot::GetConfigManager());

    // The capture is loaded from a copy in the test home, so the shared one is left alone.
    const std::string path = guitest::TestHome() + "ssdp.pcap";
    ASSERT_TRUE(wxCopyFile(kCaptures + "ssdp.pcap", path));
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(path);
    ASSERT_EQ(file->Load(path, nullptr, nullptr), 1u);
    ASSERT_EQ(file->DoPostAnalysis(nullptr, nullptr), 1u);
    IVaEngine* engine = file->GetVaEngine();
    std::vector<ApplicationItem> items;
    engine->GetApplicationList(items);
    AppObject* ssdp = nullptr;
    // The test does not know which id the application was given, so it finds it by name and asks
    // the engine for the object by the listed id.
    for (const ApplicationItem& item : items) {
        if (item.name == L"SSDP") {
            ssdp = engine->GetAppObj(item.id);
        }
    }
    ASSERT_NE(ssdp, nullptr) << "the engine analyses the new application";
    EXPECT_GT(ssdp->GetStatistic(AppObject::APP_PACKETS), 0.0) << "and classifies the capture's port-1900 traffic";
    EXPECT_GT(ssdp->GetStatistic(AppObject::APP_TOTAL_FLOWS), 0.0);
}

}  // namespace
