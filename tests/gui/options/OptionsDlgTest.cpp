// The options dialog over the real configuration in the test's folder: the
// start page, the notice each page earns, every page changed and stored (read
// back after a reload, as the next start reads it), Cancel and reset-then-Cancel
// leaving every file byte for byte, a failed language write reported, and a
// picture of every page.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/fontpicker.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/treebook.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "gui/base/ActionDialog.h"
#include "gui/base/ActionListCtrl.h"
#include "gui/base/DialogSeam.h"
#include "gui/base/PacketColumn.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/kit/ColourPicker.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/StoredColour.h"
#include "gui/options/OptDissectDisplayPnl.h"
#include "gui/options/OptEventPanel.h"
#include "gui/options/OptGraphPnl.h"
#include "gui/options/OptLanguagePnl.h"
#include "gui/options/OptMatrixMapPnl.h"
#include "gui/options/OptModulePnl.h"
#include "gui/options/OptOthersPnl.h"
#include "gui/options/OptWarningPnl.h"
#include "gui/options/OptionsCommandIds.h"
#include "gui/options/OptionsDlg.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/ActionExecute.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectConfig.h"
#include "probecore/include/IEventSetting.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Drives the options dialog through its own controls and then reads the configuration back. A test
// opens the dialog with its data transferred, changes controls through helpers that also send the
// events, and calls Apply, which runs the dialog's apply step and collects the notices it shows.
// Where the stored result matters, the configuration is reopened before it is compared. The tests
// share a fixture that owns the configuration and the parent frame and points the language page at
// a folder under the test home.
const wxString kNoticeStart = "Your changes will take effect the next time you start Tarvine.";
const wxString kNoticeEither =
    "Your changes will take effect the next time you start Tarvine or open a trace file.";
const wxString kNoticeTrace = "Your changes will take effect the next time you open a trace file.";

// A change as the user makes it: the control's value, then its event.
void Change(wxWindow* control, wxEventType type, int value = 0) {
    // Setting a wx control's value from code sends no command event, so the page would not learn
    // of the change. The event carries the control's id and object, and as a command event it
    // travels up from the control to the page that handles it.
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->GetEventHandler()->ProcessEvent(event);
}

void SetSpin(wxWindow* page, int id, int value) {
    auto* spin = dynamic_cast<wxSpinCtrl*>(page->FindWindow(id));
    // A failed ASSERT leaves only this helper. The test itself goes on, with the failure recorded
    // under the id that was not found.
    ASSERT_NE(spin, nullptr) << id;
    spin->SetValue(value);
    Change(spin, wxEVT_SPINCTRL, value);
}

void SetCheck(wxWindow* page, int id, bool value) {
    auto* box = dynamic_cast<wxCheckBox*>(page->FindWindow(id));
    ASSERT_NE(box, nullptr) << id;
    box->SetValue(value);
    Change(box, wxEVT_CHECKBOX, value ? 1 : 0);
}

void SetChoice(wxChoice* choice, int index) {
    choice->SetSelection(index);
    Change(choice, wxEVT_CHOICE, index);
}

// The bytes of every file of a folder, by path.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
    // The map is ordered by path, so two snapshots compare with == and differ when a file appears,
    // disappears or changes by a single byte.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Binary mode keeps the bytes as they are on disk, without any translation of line
            // ends.
            wxFFile file(entry.path().string(), "rb");
            wxString bytes;
            std::string content(static_cast<size_t>(file.Length()), '\0');
            file.Read(content.data(), content.size());
            files[entry.path().string()] = content;
        }
    }
    return files;
}

// Holds what each dialog test needs: the test's configuration, a parent frame and shortcuts to the
// settings. m_owner is declared after m_config and is therefore destroyed first, so the frame goes
// while the configuration still exists.
class OptionsDlgTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterOptionViews(ViewRegistry::Instance());
        // The folder belongs to the class, not to one dialog, so it must be set before a dialog is
        // opened, and TearDown has to put it back or it would carry over into later tests.
        OptLanguagePnl::SetProgramFolder(Program());
    }
    void TearDown() override { OptLanguagePnl::SetProgramFolder(wxEmptyString); }

    static std::string Program() { return guitest::TestHome() + "program/"; }
    // These three ask for the object at every use, so a test holds no reference from before a
    // Reopen.
    IConfigManager& Manager() { return *GetConfigManager(); }
    IDissectConfig& Dissect() { return *Manager().GetDissectConfig(); }
    IEventSetting& Events() { return *Manager().GetEventSetting(); }

    // The dialog as ShowModal would show it: its data transferred to the pages.
    std::unique_ptr<OptionsDlg> Open(const wxString& page = wxEmptyString, bool atOnce = false) {
        // Nothing is shown here, and wxWidgets transfers the data only when a dialog is
        // initialised for showing, so the transfer is made by hand. An empty page name means the
        // page shown last; atOnce stands for opening from the map or graph view, whose own page
        // then earns no notice.
        auto dialog = std::make_unique<OptionsDlg>(m_owner.get(), page, atOnce);
        dialog->TransferDataToWindow();
        return dialog;
    }
    template <class Page>
    static Page* PageOf(OptionsDlg& dialog) {
        // The page is found by its type, so the tests do not depend on page order. The result is
        // null when there is no such page, and most callers use it without a check.
        for (OptBasePanel* page : dialog.GetPages()) {
            if (auto* found = dynamic_cast<Page*>(page)) {
                return found;
            }
        }
        return nullptr;
    }
    // OK's apply step; the notices it showed, each answered with OK.
    std::vector<wxString> Apply(OptionsDlg& dialog, bool expectApplied = true) {
        std::vector<wxString> notices;
        // The answer object must exist before ApplyPages runs, because a notice is modal and would
        // otherwise wait for a user. Each notice's text is kept before it is closed.
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            notices.push_back(guitest::TextsOf(&shown));
            shown.EndModal(wxID_OK);
        });
        // Pass false for expectApplied when a page is meant to fail; the notices are returned in
        // either case.
        EXPECT_EQ(dialog.ApplyPages(), expectApplied);
        return notices;
    }
    // Writes every component to its file, so that every file exists.
    void WriteAllFiles() {
        // Marking the components makes Reopen write them although nothing was changed. The
        // language has its own file and is written directly by SetLanguage.
        Manager().GetGeneralConfig()->SetNeedSave(true);
        Dissect().SetNeedSave(true);
        Events().SetNeedSave(true);
        Manager().SetLanguage(Program(), 1);
        m_config.Reopen();
    }

    guitest::TestConfig m_config;
    guitest::TestFrame m_owner{wxSize(800, 600)};
};

bool HasNotice(const std::vector<wxString>& notices, const wxString& text) {
    // Exactly one notice must have come up, so a second one fails the check even if the text is
    // right. Contains is used because the collected text may hold more than the notice.
    return notices.size() == 1 && notices.front().Contains(text);
}

// Page numbers follow the order of the titles checked at the end: 1 is Decode, 2 Matrix Map, 6
// Language. The braces destroy one dialog before the next is opened, so what carries over is the
// remembered page and not a living window.
TEST_F(OptionsDlgTest, OpensOnTheNamedPageOrTheOneShownLast) {
    {
        auto dialog = Open("Matrix Map");
        EXPECT_EQ(dialog->GetTreebook()->GetSelection(), 2);
        EXPECT_EQ(dialog->GetTitle(), "Options");
        EXPECT_GE(dialog->GetSize().x, 650);
    }
    EXPECT_EQ(Open()->GetTreebook()->GetSelection(), 2) << "the main frame shows the page shown last";
    {
        auto dialog = Open("Decode");
        EXPECT_EQ(dialog->GetTreebook()->GetSelection(), 1) << "whatever was shown last";
        // A page chosen inside the dialog is remembered too, not only the one it was opened on.
        dialog->GetTreebook()->SetSelection(6);
    }
    EXPECT_EQ(Open()->GetTreebook()->GetSelection(), 6);
    // The page remembered at this point is 6, so 0 shows that an unknown name leads to the first
    // page and not to the last one shown.
    EXPECT_EQ(Open("Nowhere")->GetTreebook()->GetSelection(), 0);

    std::vector<wxString> titles;
    const auto dialog = Open();
    for (OptBasePanel* page : dialog->GetPages()) {
        titles.push_back(page->GetTitle());
    }
    EXPECT_EQ(titles, (std::vector<wxString>{"Analysis Modules", "Decode", "Matrix Map", "Graphs", "Events",
                                             "Warnings", "Language", "Others"}));
}

TEST_F(OptionsDlgTest, SeamOpensTheDialogModally) {
    wxString page;
    // ShowOptions does not return until the dialog ends, so the checks run inside the callback and
    // the callback has to end the dialog. The title is copied out because the dialog may be gone
    // afterwards.
    guitest::ModalAnswer answer([&](wxDialog& dialog) {
        auto* options = dynamic_cast<OptionsDlg*>(&dialog);
        ASSERT_NE(options, nullptr);
        page = options->GetPages()[options->GetTreebook()->GetSelection()]->GetTitle();
        // Shown data: the Decode page is filled when the dialog shows.
        EXPECT_GT(PageOf<OptDissectDisplayPnl>(*options)->GetColumnList()->GetCount(), 0u);
        dialog.EndModal(wxID_CANCEL);
    });
    DialogSeam::ShowOptions(m_owner.get(), "Decode");
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_EQ(page, "Decode");
}

// Records compared field by field: OK without edits stores nothing and says nothing;
// Cancel, also after every page's reset, leaves every file as it was.
TEST_F(OptionsDlgTest, UnchangedOkAndCancelLeaveEveryFile) {
    WriteAllFiles();
    const auto before = FilesOf(guitest::TestHome() + "program");
    // Three marked components and the language file make four. Without this check an empty folder
    // would compare equal to itself and prove nothing.
    ASSERT_GE(before.size(), 4u);

    {
        auto dialog = Open();
        EXPECT_TRUE(Apply(*dialog).empty()) << "no notice";
    }
    {
        // Every page is reset before Cancel, so any page that stored its defaults at the press of
        // the button would change a file.
        guitest::ModalAnswer cancel([&](wxDialog& dialog) {
            for (OptBasePanel* page : dynamic_cast<OptionsDlg&>(dialog).GetPages()) {
                guitest::PressButton(page, wxID_DEFAULT);
            }
            guitest::PressButton(&dialog, wxID_CANCEL);
        });
        // This dialog really runs modally, unlike those from Open, because Cancel is to be tested
        // through the button and the modal result.
        OptionsDlg dialog(m_owner.get(), wxEmptyString, false);
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    }
    // Reopening first brings out a change that was made only in memory: a component marked for
    // saving would be written now and show up in the comparison.
    m_config.Reopen();
    EXPECT_EQ(FilesOf(guitest::TestHome() + "program"), before);
}

TEST_F(OptionsDlgTest, ModulesPageStoresRealChangesOnly) {
    ModuleConfig changed;
    // The count is stored above the limit of 4096 on purpose. The spin control shows 4096, and OK
    // writes that back although the user never touches the count.
    changed.phyVlanCount = 9999;  // out of range in the stored file
    changed.arpAnalysis = false;
    m_config.General().SetModuleConfig(changed);
    {
        auto dialog = Open();
        auto* page = PageOf<OptModulePnl>(*dialog);
        auto* vlan = dynamic_cast<wxSpinCtrl*>(page->FindWindow(ID_OPT_MODULE_VLAN_COUNT));
        EXPECT_EQ(vlan->GetValue(), 4096) << "shown in range";
        EXPECT_EQ(vlan->GetMin(), 100);
        EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(page->FindWindow(ID_OPT_MODULE_IP_HOST_COUNT))->GetMax(), 100000);
        // Unticking VLAN greys its count at once.
        SetCheck(page, wxWindow::FindWindowByLabel("VLAN", page)->GetId(), false);
        // The enabled state is set by update-UI handlers, which wxWidgets normally runs in idle
        // time. The test runs no event loop here, so it asks for the update itself, children
        // included.
        page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(vlan->IsEnabled());
        // The control with the next lower id must stay enabled, so unticking VLAN greys its own
        // count and not the neighbour's.
        EXPECT_TRUE(page->FindWindow(ID_OPT_MODULE_VLAN_COUNT - 1)->IsEnabled());
        EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeStart));
    }
    m_config.Reopen();
    EXPECT_FALSE(m_config.General().GetModuleConfig().phyVlan);
    EXPECT_EQ(m_config.General().GetModuleConfig().phyVlanCount, 4096u) << "stored back valid";

    // Reset to Default and OK stores the defaults with the notice of a restart.
    {
        auto dialog = Open();
        guitest::PressButton(PageOf<OptModulePnl>(*dialog), wxID_DEFAULT);
        EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeStart));
    }
    m_config.Reopen();
    EXPECT_EQ(m_config.General().GetModuleConfig(), m_config.General().GetDefaultModuleConfig());
    {
        // The defaults have just been stored, so an OK without edits finds nothing changed and
        // gives no notice.
        auto dialog = Open();
        EXPECT_TRUE(Apply(*dialog).empty()) << "the page is always applied but reports no change";
    }
}

TEST_F(OptionsDlgTest, DecodePageEditsColumnsByIdAndProtocolColours) {
    // The columns as stored before the dialog opens are the base from which the expected result is
    // built at the end.
    std::vector<PktListColumn> stored;
    Dissect().GetColumns(stored);
    auto dialog = Open("Decode");
    auto* page = PageOf<OptDissectDisplayPnl>(*dialog);
    wxCheckListBox* columns = page->GetColumnList();
    ASSERT_EQ(columns->GetCount(), stored.size());
    for (unsigned index = 0; index < stored.size(); ++index) {
        EXPECT_EQ(columns->GetString(index),
                  PacketColumn::Instance().GetColumnInfo(stored[index].colId)->title);
        EXPECT_EQ(columns->IsChecked(index), stored[index].display);
    }
    // A stored default colour shows as intended: UDP green on light grey (0x00RRGGBB).
    const std::vector<ProtocolColor>& defaults = page->GetColours().Rows();
    const auto udp = std::find_if(defaults.begin(), defaults.end(),
                                  [](const ProtocolColor& row) { return row.protocol == "UDP"; });
    ASSERT_NE(udp, defaults.end());
    // The list is virtual and asks for attributes by row, so the position in Rows() serves as the
    // row number.
    const wxItemAttr* udpAttr = page->GetColourList()->OnGetItemAttr(udp - defaults.begin());
    EXPECT_EQ(udpAttr->GetTextColour(), wxColour(0, 128, 0));
    EXPECT_EQ(udpAttr->GetBackgroundColour(), wxColour(224, 224, 224));

    // Move the second column down with its check mark cleared.
    columns->Check(1, false);
    Change(columns, wxEVT_CHECKLISTBOX, 1);
    columns->SetSelection(1);
    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(page->FindWindow(wxID_UP)->IsEnabled());
    ASSERT_TRUE(guitest::PressButton(page, wxID_DOWN));
    // The selection follows the column from row 1 to row 2, so a second press of Down would move
    // the same column on.
    EXPECT_EQ(columns->GetSelection(), 2);
    EXPECT_FALSE(columns->IsChecked(2)) << "the unticked column stays unticked at its new place";
    columns->SetSelection(0);
    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page->FindWindow(wxID_UP)->IsEnabled());

    // Add a colour: the choice offers only protocols without one; a new entry
    // starts black on white.
    const size_t available = page->GetColours().Available().size();
    ASSERT_GT(available, 1u);
    // The second available protocol is taken, not the first, so a dialog that ignored the selected
    // row would give the wrong name.
    const std::string added = page->GetColours().Available()[1];
    {
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            auto& colour = dynamic_cast<ProtocolColorDlg&>(shown);
            EXPECT_EQ(colour.GetChoice()->GetCount(), available);
            EXPECT_EQ(colour.GetForePicker()->GetColour(), *wxBLACK);
            EXPECT_EQ(colour.GetBackPicker()->GetColour(), *wxWHITE);
            colour.GetChoice()->SetSelection(1);
            colour.GetBackPicker()->SetColour(wxColour(0x12, 0x34, 0x56));
            guitest::PressButton(&shown, wxID_OK);
        });
        ASSERT_TRUE(guitest::PressButton(page, wxID_ADD));
    }
    // This is a copy, because it becomes the expected list further down and gets the edited colour
    // there.
    std::vector<ProtocolColor> colours = page->GetColours().Rows();
    ASSERT_FALSE(colours.empty());
    const long last = static_cast<long>(colours.size()) - 1;
    // Red is in the high byte: wxColour(0x12, 0x34, 0x56) becomes 0x123456. The three different
    // parts would show a swap of red and blue.
    EXPECT_EQ(colours.back(), (ProtocolColor{added, 0x000000, 0x123456})) << "appended";
    EXPECT_EQ(page->GetColours().Available().size(), available - 1);
    EXPECT_EQ(page->GetColourList()->GetItemCount(), last + 1);

    // Edit acts on the selected row: only its protocol, disabled, with its colours.
    page->GetColourList()->SelectOnly(last);
    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(page->FindWindow(wxID_EDIT)->IsEnabled());
    {
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            auto& colour = dynamic_cast<ProtocolColorDlg&>(shown);
            EXPECT_EQ(colour.GetChoice()->GetCount(), 1u);
            EXPECT_FALSE(colour.GetChoice()->IsEnabled());
            // The background chosen when the colour was added must come back here. Only the text
            // colour is changed in this dialog, so the stored row ends as 0xAABBCC on 0x123456.
            EXPECT_EQ(colour.GetBackPicker()->GetColour(), wxColour(0x12, 0x34, 0x56));
            colour.GetForePicker()->SetColour(wxColour(0xAA, 0xBB, 0xCC));
            guitest::PressButton(&shown, wxID_OK);
        });
        ASSERT_TRUE(guitest::PressButton(page, wxID_EDIT));
        EXPECT_EQ(answer.Count(), 1);
    }
    EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeTrace));

    m_config.Reopen();
    // The expected list repeats the two edits on the old one: column 1 loses its tick, then
    // changes places with column 2.
    std::vector<PktListColumn> expected = stored;
    expected[1].display = false;
    std::swap(expected[1], expected[2]);
    std::vector<PktListColumn> now;
    Dissect().GetColumns(now);
    EXPECT_EQ(now, expected);
    colours.back().foreColor = 0xAABBCC;
    std::vector<ProtocolColor> stored2;
    Dissect().GetProtocolColors(stored2);
    EXPECT_EQ(stored2, colours) << "stored 0x00RRGGBB";
    // What a packet list built afterwards shows.
    std::vector<int> shown;
    Dissect().GetShownColumns(shown);
    std::vector<int> shownExpected;
    // Only ticked columns count, in their new order, so the column that was moved down is missing
    // from the result.
    for (const PktListColumn& column : expected) {
        if (column.display) {
            shownExpected.push_back(column.colId);
        }
    }
    EXPECT_EQ(shown, shownExpected);
}

TEST_F(OptionsDlgTest, DecodeDefaultTouchesColumnsOnlyAndDeletePutsTheProtocolBack) {
    // Two columns in an unusual order and a single colour are stored first, so a reset of the
    // columns is visible and a reset of the colours would be as well.
    Dissect().SetColumns({{12, true}, {0, false}});
    Dissect().SetProtocolColors({{"DNS", 0x0000FF, 0xFFFF00}});
    auto dialog = Open("Decode");
    auto* page = PageOf<OptDissectDisplayPnl>(*dialog);
    ASSERT_TRUE(guitest::PressButton(page, wxID_DEFAULT));
    std::vector<PktListColumn> defaults;
    Dissect().GetDefaultColumns(defaults);
    EXPECT_EQ(page->GetColumns().Columns(), defaults);
    EXPECT_EQ(page->GetColours().Rows().size(), 1u) << "the colours are not touched";
    // The row is drawn in its own colours.
    const wxItemAttr* attr = page->GetColourList()->OnGetItemAttr(0);
    ASSERT_NE(attr, nullptr);
    // 0x0000FF is blue and 0xFFFF00 is yellow. Reading them with red and blue exchanged would give
    // red on cyan.
    EXPECT_EQ(attr->GetTextColour(), wxColour(0, 0, 255));
    EXPECT_EQ(attr->GetBackgroundColour(), wxColour(255, 255, 0));

    page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(page->FindWindow(wxID_DELETE)->IsEnabled()) << "nothing selected";
    page->GetColourList()->SelectOnly(0);
    ASSERT_TRUE(guitest::PressButton(page, wxID_DELETE));
    EXPECT_TRUE(page->GetColours().Rows().empty());
    EXPECT_EQ(page->GetColours().Available().back(), "DNS");
    EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeTrace));
    // An emptied colour list must be stored as empty and not be taken as a missing setting that
    // brings the defaults back.
    std::vector<ProtocolColor> colours;
    Dissect().GetProtocolColors(colours);
    EXPECT_TRUE(colours.empty());
}

TEST_F(OptionsDlgTest, MatrixPageColoursAndChoices) {
    MatrixConfig stored = m_config.General().GetMatrixConfig();
    // tightMode has no control on the page. It is set here so that the later check can show that
    // OK changes the stored record and does not build a new one from the controls.
    stored.tightMode = false;
    stored.showCondition = 7;  // out of range
    m_config.General().SetMatrixConfig(stored);
    {
        auto dialog = Open();
        auto* page = PageOf<OptMatrixMapPnl>(*dialog);
        // The map's layout (red in the low byte): the stored defaults show as the map draws them.
        EXPECT_EQ(page->GetPicker(1)->GetColour(), wxColour(51, 51, 51));
        EXPECT_EQ(page->GetPicker(2)->GetColour(), wxColour(192, 128, 0));
        EXPECT_EQ(page->GetPicker(0)->GetColour(), ColourFromBGR(stored.trackColor));
        EXPECT_EQ(page->GetStatistic()->GetSelection(), MatrixShowPackets)
            << "out of range shows the default";
        EXPECT_EQ(page->GetStatistic()->GetString(MatrixShowBytes), "Total Bytes");
        page->GetPicker(1)->SetColour(wxColour(10, 20, 30));
        EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeEither));
    }
    m_config.Reopen();
    // The map stores red in the low byte: (10, 20, 30) is 0A, 14, 1E in hexadecimal and becomes
    // 0x1E140A. The Decode and Graphs pages store red in the high byte, so the conversions must
    // not be exchanged.
    EXPECT_EQ(m_config.General().GetMatrixConfig().backgroundColor, 0x1E140Au);
    EXPECT_EQ(m_config.General().GetMatrixConfig().showCondition, MatrixShowPackets) << "stored back valid";
    EXPECT_FALSE(m_config.General().GetMatrixConfig().tightMode) << "fields without a control survive";

    // Opened from the map, its own page earns no notice; the statistic is stored by number.
    auto dialog = Open("Matrix Map", true);
    auto* page = PageOf<OptMatrixMapPnl>(*dialog);
    SetChoice(page->GetStatistic(), MatrixShowBytes);
    // The change is the same kind that earned a notice above; only the atOnce argument differs.
    EXPECT_TRUE(Apply(*dialog).empty());
    EXPECT_EQ(m_config.General().GetMatrixConfig().showCondition, MatrixShowBytes);
}

TEST_F(OptionsDlgTest, GraphPageColoursAndLegend) {
    {
        auto dialog = Open();
        auto* page = PageOf<OptGraphPnl>(*dialog);
        EXPECT_EQ(page->GetPicker(4)->GetColour(), wxColour(242, 248, 255)) << "second stripe, 0x00RRGGBB";
        page->GetPicker(2)->SetColour(wxColour(0x11, 0x22, 0x33));
        SetCheck(page, ID_OPT_GRAPH_LEGEND, false);
        page->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_FALSE(page->GetFullName()->IsEnabled());
        EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeEither));
    }
    m_config.Reopen();
    // Here (0x11, 0x22, 0x33) becomes 0x112233. With the map's layout it would be 0x332211.
    EXPECT_EQ(m_config.General().GetPlotConfig().borderColor, 0x112233u);
    EXPECT_FALSE(m_config.General().GetPlotConfig().showLegend);

    auto dialog = Open("Graphs", true);
    PageOf<OptGraphPnl>(*dialog)->GetPicker(0)->SetColour(wxColour(1, 2, 3));
    EXPECT_TRUE(Apply(*dialog).empty()) << "the graph panel applies its page itself";
    EXPECT_EQ(m_config.General().GetPlotConfig().titleColor, 0x010203u);
}

TEST_F(OptionsDlgTest, EventsPageStoresTheEventSettings) {
    {
        auto dialog = Open();
        auto* page = PageOf<OptEventPanel>(*dialog);
        // The switch is turned to the opposite of its stored value, so this is a real change
        // whatever the default is.
        SetCheck(page, ID_OPT_EVENT_TRACE, !Events().IsDisableTraceAction());
        EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeTrace)) << "only the trace-file switch changed";
    }
    // The global actions: the list holds clones; a deletion asks first and is
    // stored on OK only.
    const std::vector<ActionBase*> two{new ActionExecute(L"/bin/true", L"a"), new ActionExecute(L"/bin/true", L"b")};
    Events().SetActions(two);
    // The originals are deleted right after SetActions, so the settings must hold copies of their
    // own. The loops below would otherwise read freed objects.
    for (ActionBase* action : two) {
        delete action;
    }
    // No comes first and must leave both actions in place, so the second round again starts with
    // two. Yes removes one from the dialog's list, while the settings keep two until OK.
    for (const int answer : {wxID_NO, wxID_YES}) {
        auto dialog = Open();
        auto* page = PageOf<OptEventPanel>(*dialog);
        auto* list = dynamic_cast<ActionListCtrl*>(page->FindWindow(ID_OPT_EVENT_ACTIONS));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_NE(list->GetActions()[0], Events().GetActions()[0]) << "a clone";
        list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        // The question comes as a message box, which wxTEST_DIALOG answers for this one
        // expression. ModalAnswer is used for the dialogs of the program.
        wxTEST_DIALOG(guitest::PressButton(page, wxID_DELETE), guitest::DialogAnswer(answer));
        EXPECT_EQ(list->GetItemCount(), answer == wxID_YES ? 1 : 2);
        EXPECT_EQ(Events().GetActions().size(), 2u) << "nothing stored before OK";
        if (answer == wxID_YES) {
            EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeEither));
        }
    }
    ASSERT_EQ(Events().GetActions().size(), 1u);
    // This value is kept to show that storing the other event settings leaves the switch alone.
    const bool trace = Events().IsDisableTraceAction();
    {
        auto dialog = Open();
        auto* page = PageOf<OptEventPanel>(*dialog);
        SetSpin(page, ID_OPT_EVENT_PENDING, 55);
        SetSpin(page, ID_OPT_EVENT_MAX_EVENTS, 5000);
        SetSpin(page, ID_OPT_EVENT_INTERVAL, 120);
        SetChoice(dynamic_cast<wxChoice*>(page->FindWindow(ID_OPT_EVENT_FULL)), 0);
        // Four settings were changed, yet a single notice covers them all.
        EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeEither));
    }
    m_config.Reopen();
    EXPECT_EQ(Events().GetMaxPendingActions(), 55);
    EXPECT_EQ(Events().GetMaxEvents(), 5000);
    EXPECT_EQ(Events().GetMinInterval(), 120);
    EXPECT_EQ(Events().GetFullBehavior(), 0);
    EXPECT_EQ(Events().IsDisableTraceAction(), trace);
}

TEST_F(OptionsDlgTest, WarningsPageWritesBackOnlyToggledItems) {
    auto dialog = Open();
    auto* page = PageOf<OptWarningPnl>(*dialog);
    wxCheckListBox* list = page->GetList();
    ASSERT_EQ(list->GetCount(), 21u);
    for (unsigned item = 0; item < list->GetCount(); ++item) {
        EXPECT_TRUE(list->IsChecked(item)) << item;
    }
    EXPECT_EQ(list->GetString(9), "Deleting events");
    list->Check(3, false);
    Change(list, wxEVT_CHECKLISTBOX, 3);
    // Switched off elsewhere ("Do not warn me again") while the dialog is open.
    m_config.General().EnableWarning(8, false);
    EXPECT_TRUE(Apply(*dialog).empty()) << "the warnings page adds no restart flag";
    for (int id = 0; id < 21; ++id) {
        EXPECT_EQ(m_config.General().IsWarningEnabled(id), id != 3 && id != 8) << id;
    }

    auto again = Open();
    ASSERT_TRUE(guitest::PressButton(PageOf<OptWarningPnl>(*again), ID_OPT_WARNING_DISABLE_ALL));
    EXPECT_TRUE(Apply(*again).empty());
    m_config.Reopen();
    for (int id = 0; id < 21; ++id) {
        EXPECT_FALSE(m_config.General().IsWarningEnabled(id)) << id;
    }
    // With warning 18 off, OK gives no notice and still stores.
    auto last = Open();
    // Maximise is toggled because that change earns a notice while warning 18 is on, as the test
    // of the Others page shows. The silence therefore comes from the warning and not from a lack
    // of changes.
    SetCheck(PageOf<OptOthersPnl>(*last), ID_OPT_OTHERS_MAXIMIZE, !m_config.General().IsMaximized());
    EXPECT_TRUE(Apply(*last).empty());
}

TEST_F(OptionsDlgTest, LanguagePageStoresTheChoiceAndReportsAFailedWrite) {
    {
        auto dialog = Open();
        auto* page = PageOf<OptLanguagePnl>(*dialog);
        wxListBox* list = page->GetList();
        EXPECT_EQ(list->GetSelection(), 0) << "no language file: the system's language";
        EXPECT_EQ(list->GetString(0), "Default system language");
        ASSERT_EQ(list->GetString(1), "English");
        // Row 0 stands for the system's language and row 1 for English. The selection is followed
        // by its event, as the page reads the choice from there or from the list.
        list->SetSelection(1);
        Change(list, wxEVT_LISTBOX, 1);
        EXPECT_EQ(page->GetSelectedLanguage(), wxLANGUAGE_ENGLISH);
        EXPECT_TRUE(HasNotice(Apply(*dialog), kNoticeStart));
    }
    EXPECT_EQ(Manager().GetLanguage(Program()), wxLANGUAGE_ENGLISH);

    // The language file cannot be written: the page and the reason are named, no
    // restart notice follows, and the dialog stays open.
    std::filesystem::remove(Program() + "tarvine.ini");
    std::filesystem::create_directories(Program() + "tarvine.ini/blocked");
    auto dialog = Open();
    auto* page = PageOf<OptLanguagePnl>(*dialog);
    EXPECT_EQ(page->GetList()->GetSelection(), 0) << "an unreadable file reads as the system's language";
    page->GetList()->SetSelection(1);
    Change(page->GetList(), wxEVT_LISTBOX, 1);
    wxString message;
    std::vector<wxString> notices;
    // The failure is reported in a message box, so its text comes through MessageAnswer. A restart
    // notice would land in notices instead, which is why both are checked. The false tells Apply
    // that ApplyPages has to fail.
    wxTEST_DIALOG(notices = Apply(*dialog, false), guitest::MessageAnswer(&message));
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(message.Contains("\"Language\"")) << message;
    EXPECT_TRUE(message.Contains(wxString::FromUTF8(Program() + "tarvine.ini"))) << message;
    EXPECT_EQ(dialog->GetTreebook()->GetSelection(), 6) << "the failed page is shown";
}

TEST_F(OptionsDlgTest, OthersPageNotices) {
    // Each case makes one kind of change and names the notice it earns; an empty text means none.
    // Going to 6 files and back to 5 still gives a notice, because touching the control counts,
    // not the difference at the end.
    const struct {
        const char* what;
        std::function<void(OptOthersPnl*)> change;
        wxString notice;
    } cases[] = {
        {"files 5 to 6", [](OptOthersPnl* page) { SetSpin(page, ID_OPT_OTHERS_FILES, 6); }, kNoticeStart},
        {"files 6 and back to 5",
         [](OptOthersPnl* page) {
             SetSpin(page, ID_OPT_OTHERS_FILES, 6);
             SetSpin(page, ID_OPT_OTHERS_FILES, 5);
         },
         kNoticeStart},
        {"maximise", [](OptOthersPnl* page) { SetCheck(page, ID_OPT_OTHERS_MAXIMIZE, true); }, kNoticeEither},
        {"name resolution", [](OptOthersPnl* page) { SetCheck(page, ID_OPT_OTHERS_RESOLVE, false); }, ""},
        {"reset", [](OptOthersPnl* page) { guitest::PressButton(page, wxID_DEFAULT); }, kNoticeStart},
    };
    for (const auto& row : cases) {
        // Every case starts from the same stored values, as the case before it has changed them.
        m_config.General().SetMaxTraceFiles(5);
        m_config.General().SetMaximized(false);
        m_config.General().SetResolution(true);
        auto dialog = Open();
        auto* page = PageOf<OptOthersPnl>(*dialog);
        auto* files = dynamic_cast<wxSpinCtrl*>(page->FindWindow(ID_OPT_OTHERS_FILES));
        EXPECT_EQ(files->GetMin(), 1);
        EXPECT_EQ(files->GetMax(), 10);
        row.change(page);
        const std::vector<wxString> notices = Apply(*dialog);
        // HasNotice asks for exactly one notice, so a case without any needs a check of its own.
        if (row.notice.empty()) {
            EXPECT_TRUE(notices.empty()) << row.what;
        } else {
            EXPECT_TRUE(HasNotice(notices, row.notice)) << row.what;
        }
    }
    // Name resolution alone took effect at once: the resolver reads it on every name.
    EXPECT_TRUE(m_config.General().GetResolution()) << "the reset left the check box alone";

    // The interval 3 and the count 8 differ from the defaults 1 and 5, so the reset has something
    // to put back. Resolution is switched off first, to show that the reset does not switch it on
    // again.
    m_config.General().SetUpdateInterval(3);
    m_config.General().SetMaxTraceFiles(8);
    auto dialog = Open();
    SetCheck(PageOf<OptOthersPnl>(*dialog), ID_OPT_OTHERS_RESOLVE, false);
    EXPECT_TRUE(Apply(*dialog).empty());
    EXPECT_FALSE(m_config.General().GetResolution());
    auto reset = Open();
    guitest::PressButton(PageOf<OptOthersPnl>(*reset), wxID_DEFAULT);
    EXPECT_TRUE(HasNotice(Apply(*reset), kNoticeStart));
    m_config.Reopen();
    EXPECT_EQ(m_config.General().GetUpdateInterval(), 1);
    EXPECT_EQ(m_config.General().GetMaxTraceFiles(), 5);
    EXPECT_FALSE(m_config.General().GetResolution());

    // A stored count out of range shows in range and is stored back valid.
    m_config.General().SetMaxTraceFiles(40);
    auto clamped = Open();
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(PageOf<OptOthersPnl>(*clamped)->FindWindow(ID_OPT_OTHERS_FILES))
                  ->GetValue(),
              10);
    // Nothing was edited here: the correction from 40 to 10 alone is a change. It earns the
    // trace-file notice, not the one a change of the spin control earns.
    EXPECT_TRUE(HasNotice(Apply(*clamped), kNoticeTrace));
    EXPECT_EQ(m_config.General().GetMaxTraceFiles(), 10);
}

TEST_F(OptionsDlgTest, HelpOpensTheTopicOfTheSelectedPage) {
    // The dialog opens on a page other than the first, so a Help button that ignored the selection
    // would open the wrong topic.
    auto dialog = Open("Graphs");
    std::vector<wxString> topics;
    for (OptBasePanel* page : dialog->GetPages()) {
        topics.push_back(page->GetHelpPage());
    }
    EXPECT_EQ(topics, (std::vector<wxString>{"option_module.html", "option_decode.html", "option_matrix.html",
                                             "option_graph.html", "option_event.html", "option_warning.html",
                                             "option_language.html", "option_others.html"}));
    ASSERT_TRUE(guitest::PressButton(dialog.get(), wxID_HELP));
    wxHtmlWindow* html = GetHelpController()->GetHelpWindow()->GetHtmlWindow();
    // The topic may load only after events have run, so the test pumps events until the page is
    // open instead of checking at once.
    EXPECT_TRUE(guitest::PumpUntil([&] { return html->GetOpenedPage().EndsWith("option_graph.html"); }))
        << html->GetOpenedPage();
    // The help window is closed and pending events are run while the options dialog still exists,
    // because wxWidgets may put off destroying a window until idle time.
    CloseHelpController();
    guitest::Settle();
}

// The global action editor of the events page, with the e-mail panel chosen, keeps
// its "Assign To" boxes in view: they used to be squeezed to 2 pixels under the
// buttons, and a global e-mail action could not be set up by mouse.
TEST_F(OptionsDlgTest, AddingAGlobalActionShowsItsSeverityBoxes) {
    auto dialog = Open();
    // Shown without ShowModal, so the test keeps control while the windows get their real sizes.
    // Hidden windows would not give a reliable layout.
    dialog->Show();
    guitest::PumpUntil([&] { return dialog->IsShownOnScreen(); });
    auto* page = PageOf<OptEventPanel>(*dialog);
    // The treebook selects by number, so the page's position in GetPages() is worked out first;
    // both use the same order.
    dialog->GetTreebook()->SetSelection(std::find(dialog->GetPages().begin(), dialog->GetPages().end(), page) -
                                        dialog->GetPages().begin());
    guitest::Settle();
    int seen = 0;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        auto& editor = dynamic_cast<ActionDialog&>(shown);
        ++seen;
        // The panel is changed before anything is measured, and Settle lets the new layout take
        // effect.
        editor.SelectPanel(ACTION_EMAIL);
        guitest::Settle();
        guitest::ExpectLayoutWhole(&editor, "options_events_add_email");
        for (int bit = 0; bit < 4; ++bit) {
            wxCheckBox* box = editor.GetAssignBox(bit);
            ASSERT_NE(box, nullptr);
            // The best height is what the box needs to show its label, so a box squeezed to 2
            // pixels fails here.
            EXPECT_GE(box->GetSize().y, box->GetBestSize().y) << box->GetLabel();
        }
        guitest::PressButton(&shown, wxID_CANCEL);
    });
    ASSERT_TRUE(guitest::PressButton(page, wxID_ADD));
    // The checks sit in the callback. If the editor never opened they would be skipped without a
    // failure, so the count proves that they ran.
    EXPECT_EQ(seen, 1);
    dialog->Hide();
}

TEST_F(OptionsDlgTest, EveryPageIsShownWhole) {
    OptionsDlg dialog(m_owner.get(), wxEmptyString, false);
    dialog.TransferDataToWindow();
    dialog.Show();
    guitest::PumpUntil([&] { return dialog.IsShownOnScreen(); });
    // The names follow the page order and become the names of the pictures. The loop indexes this
    // array by page number, so a new page needs an entry at the same position.
    const char* names[] = {"modules", "decode",   "matrix",   "graphs",
                           "events",  "warnings", "language", "others"};
    for (size_t index = 0; index < dialog.GetPages().size(); ++index) {
        dialog.GetTreebook()->SetSelection(index);
        // Events have to run after the page is changed, or the picture and the layout check could
        // still see the page before it.
        guitest::Settle();
        const guitest::DialogLook look =
            guitest::LookAtDialog(dialog, std::string("options_") + names[index]);
        guitest::ExpectDialogWhole(look);
    }
    dialog.Hide();
}

}  // namespace
