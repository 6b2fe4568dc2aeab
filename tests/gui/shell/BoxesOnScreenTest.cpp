// The boxes the program shows over its own windows, as a person on a user's
// screen meets them: an import's notice of a name far longer than a line lies
// within the work area with its OK on it, and Esc in a question does nothing.
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/ViewRegistry.h"
#include "gui/filters/FilterFrame.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/options/NameTableFrame.h"
#include "gui/shell/MainFrame.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectEngine.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ITraceFileObjManager.h"
#include "probecore/include/RuleData.h"
#include "tests/CaptureReference.h"
#include "tests/gui/shell/ShellTestKit.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSize.h"

namespace {

// Measures every answer box shown while it lives, as the X server holds it
// (OffTheWorkArea), keeps a picture of the first notice under name, then answers Yes
// where the box asks, else OK.
class BoxMeasure {
public:
    explicit BoxMeasure(const std::string& name)
        : m_answer([this, name](wxDialog& shown) {
              guitest::WaitUntilPlaced(&shown);
              guitest::WaitUntilServerHasItsSize(&shown);
              guitest::Settle();
              if (auto* box = dynamic_cast<MessageDialogEx*>(&shown)) {
                  messages.push_back(box->GetMessage());
              }
              for (const std::string& fault : guitest::OffTheWorkArea(&shown)) {
                  faults.push_back(shown.GetTitle().utf8_string() + ": " + fault);
              }
              ++boxes;
              if (shown.FindWindow(wxID_YES) == nullptr && screenshot.empty()) {
                  screenshot = guitest::SaveScreen(name);
              }
              shown.EndModal(shown.FindWindow(wxID_YES) != nullptr ? wxID_YES : wxID_OK);
          }) {}

    int boxes = 0;
    std::vector<std::string> faults;
    std::vector<wxString> messages;
    wxString screenshot;

private:
    guitest::ModalAnswer m_answer;
};

class BoxesOnScreen : public testing::Test {
protected:
    BoxesOnScreen() { KeepWindowsOnScreen(); }
    guitest::TestConfig m_config;
    guitest::TestFrame m_owner{wxSize(900, 600), "owner"};
};

// The import of a filter file whose filter's name is 3,000 characters showed a box
// 33,164 pixels wide at x = -2034, and that of a name table with an address of
// 3,008 characters one 24,216 wide: text and OK off the screen.
TEST_F(BoxesOnScreen, ImportNoticesOfFarTooLongNamesLieWithinTheWorkArea) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager gives a work area and frames";
    }
    IConfigManager* manager = GetConfigManager();
    ASSERT_NE(manager, nullptr);
    const std::string folder = guitest::TestHome();

    // A filter file as a hand-made one could hold it.
    IFilterConfig& filters = *manager->GetFilterConfig();
    const std::wstring longName(3000, L'f');
    auto* filter = new FilterData();
    filter->SetName(longName.c_str());
    auto* rule = new RuleDataPort();
    rule->SetPorts1(PORT_LIST, "25");
    filter->AddRuleData(rule);
    filters.GetFilters().push_back(filter);
    ASSERT_TRUE(filters.ExportAll(folder + "long.flt"));
    filters.DeleteFilter(longName.c_str());
    {
        FilterFrame* window = FilterFrame::Show(m_owner.get());
        guitest::WaitUntilPlaced(window);
        BoxMeasure measure("import_of_a_3000_character_filter_name");
        window->ImportFrom(folder + "long.flt");
        EXPECT_GE(measure.boxes, 1) << "the import told nothing";
        for (const std::string& fault : measure.faults) {
            ADD_FAILURE() << fault;
        }
        std::cout << "[ screen   ] " << measure.screenshot.utf8_string() << std::endl;
        window->Destroy();
        guitest::Settle();
    }

    // A name table file with one address of 3,008 characters.
    const std::string address = "10.0.0.1" + std::string(3000, '0');
    const std::string path = folder + "long.ntab";
    {
        std::ofstream out(path, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE "
               "boost_serialization>\n"
               "<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
               "<name_table class_id=\"0\" tracking_level=\"1\" version=\"0\" object_id=\"_0\">\n"
               "<m_phyEntryTable><count>0</count><item_version>0</item_version></m_phyEntryTable>\n"
               "<m_ipEntryTable><count>1</count><item_version>0</item_version>\n"
               "<item class_id=\"1\" tracking_level=\"0\" version=\"0\"><item.entry>"
            << address
            << "</item.entry><item.name>far</item.name><item.color>0</item.color></item>\n"
               "</m_ipEntryTable>\n</name_table>\n</boost_serialization>\n";
    }
    {
        NameTableFrame* window = NameTableFrame::Show(m_owner.get());
        guitest::WaitUntilPlaced(window);
        BoxMeasure measure("import_of_a_3008_character_address");
        window->ImportFrom(path);
        EXPECT_GE(measure.boxes, 1) << "the import told nothing";
        for (const std::string& fault : measure.faults) {
            ADD_FAILURE() << fault;
        }
        std::cout << "[ screen   ] " << measure.screenshot.utf8_string() << std::endl;
        window->Destroy();
        guitest::Settle();
    }
}

// Answers the file chooser without showing it, counting it.
class ChooserCounter : public wxModalDialogHook {
public:
    ChooserCounter() { Register(); }
    ~ChooserCounter() override { Unregister(); }
    int choosers = 0;

protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<wxFileDialog*>(dialog) != nullptr) {
            ++choosers;
            return wxID_CANCEL;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// With a display filter hiding packets, Save As asks whether to save only the
// filtered packets. Esc there answered "No" and opened the chooser to save them
// all: a real Esc on the shown question saves nothing and opens no chooser.
TEST(FilteredSaveQuestion, EscSavesNothingAndOpensNoChooser) {
    ShellTestEngine engine;
    KeepWindowsOnScreen();
    wxWeakRef<MainFrame> frame = new MainFrame("Tarvine", wxDefaultPosition, wxSize(1280, 830));
    frame->Show();
    guitest::PumpUntil([&] { return frame->IsShownOnScreen(); });
    const std::string capture = std::filesystem::canonical(capturetest::CapturePath("dns.pcap")).string();
    frame->OpenTraceFile(capture);
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->GetPostAnalysisCount() == 0; }));
    ITraceFileObj* file = IModuleRoot::GetTraceFileObjManager()->GetTraceFileObj(capture);
    ASSERT_NE(file, nullptr);
    IDissectEngine* packets = file->GetDissectEngine();
    const unsigned first = 0;
    packets->SetFilteredList(&first, 1);
    ASSERT_TRUE(packets->IsFiltered());
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(guitest::TestHome()), {});

    int questions = 0;
    bool escaped = false;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        ++questions;
        ASSERT_TRUE(guitest::PumpUntil([&] { return shown.IsActive(); }))
            << "the question never took the keyboard";
        wxUIActionSimulator().Char(WXK_ESCAPE);
        escaped = guitest::PumpUntil([&] { return !shown.IsModal(); });
        if (!escaped) {
            shown.EndModal(wxID_CANCEL);
        }
    });
    ChooserCounter chooser;  // registered last: sees the chooser first
    wxCommandEvent saveAs(wxEVT_MENU, wxID_SAVEAS);
    frame->GetEventHandler()->ProcessEvent(saveAs);
    guitest::Settle();
    EXPECT_EQ(questions, 1) << "no question asked";
    EXPECT_TRUE(escaped) << "Esc left the question open";
    EXPECT_EQ(chooser.choosers, 0) << "Esc went on to the file chooser";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(guitest::TestHome()), {}), filesBefore)
        << "a file was written";
    frame->Close();
    guitest::PumpUntil([&] { return !frame; });
}

}  // namespace
