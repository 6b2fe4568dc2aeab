#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/testing.h>

#include <string>

#include "gui/base/ShowSaveAsDialog.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/support/GuiTestKit.h"

// The save dialog as the user meets it: the native chooser's shown name and type
// list, a type picked and a name typed in it, and the path and format it returns.
namespace {

// What the user does in the dialog and what it showed meanwhile.
struct SaveAsVisit {
    int pick = -1;            // the type list entry chosen, -1: the one proposed
    const char* typed = "";   // a name typed after that, "": the one shown
    int proposedFilter = -1;  // seen
    wxString proposedName;
    wxString nameAfterPick;
};

class SaveAsUser : public wxExpectModalBase<wxFileDialog> {
public:
    explicit SaveAsUser(SaveAsVisit* visit) : m_visit(visit) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        // GTK takes the folder in in the background; the name reads whole after.
        EXPECT_TRUE(guitest::PumpUntil([&] { return !dialog->GetPath().empty(); }));
        m_visit->proposedFilter = dialog->GetFilterIndex();
        m_visit->proposedName = dialog->GetFilename();
        if (m_visit->pick >= 0) {
            const wxString before = dialog->GetFilename();
            dialog->SetFilterIndex(m_visit->pick);
            // Every pick here changes the extension; the chooser tells the pick
            // when it is made, with no timer to wait for.
            EXPECT_TRUE(guitest::PumpUntil([&] { return dialog->GetFilename() != before; }))
                << "the name did not follow the type picked: " << before;
            m_visit->nameAfterPick = dialog->GetFilename();
        }
        if (*m_visit->typed != '\0') {
            dialog->SetFilename(m_visit->typed);
            EXPECT_TRUE(guitest::PumpUntil([&] { return dialog->GetFilename() == m_visit->typed; }))
                << "the chooser does not show the name typed: " << dialog->GetFilename();
        }
        return wxID_OK;
    }

private:
    SaveAsVisit* m_visit;
};

TEST(ShowSaveAsDialog, TheTypeShownIsTheTypeWrittenAndTheNameCarriesItsExtension) {
    // The chooser used to propose "mixed.enc" (its first entry's extension) beside
    // the libpcap entry, keep the name when another type was picked, and let a
    // name's extension choose a format the type list did not show.
    guitest::TestConfig config;
    const std::string folder = guitest::TestHome();
    config.General().SetDefaultPath(wxString::FromUTF8(folder).ToStdWstring());
    struct Case {
        int32_t pageType;  // the page's own format
        int pick;
        const char* typed;
        int proposedFilter;
        const char* proposedName;
        const char* nameAfterPick;
        const char* saved;
        int32_t type;
    };
    // Entries: 0 Sniffer (.enc), 1 libpcap (.pcap), 2 libpcap (.dmp), 3 ClearSight (.adc).
    const Case cases[] = {
        {0, -1, "", 1, "mixed.pcap", "", "mixed.pcap", 0},
        {1, -1, "", 0, "mixed.enc", "", "mixed.enc", 1},
        {2, -1, "", 3, "mixed.adc", "", "mixed.adc", 2},
        {0, 3, "", 1, "mixed.pcap", "mixed.adc", "mixed.adc", 2},
        {0, 0, "", 1, "mixed.pcap", "mixed.enc", "mixed.enc", 1},
        {1, 2, "", 0, "mixed.enc", "mixed.dmp", "mixed.dmp", 0},
        {0, 0, "typed.pcap", 1, "mixed.pcap", "mixed.enc", "typed.enc", 1},
        {0, 3, "typed.enc", 1, "mixed.pcap", "mixed.adc", "typed.adc", 2},
        {0, 2, "typed.cap", 1, "mixed.pcap", "mixed.dmp", "typed.cap", 0},
        {0, 3, "typed", 1, "mixed.pcap", "mixed.adc", "typed.adc", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageType) + " " + std::to_string(c.pick) + " " + c.typed);
        SaveAsVisit visit;
        visit.pick = c.pick;
        visit.typed = c.typed;
        wxString path;
        int32_t type = -1;
        bool saved = false;
        wxTEST_DIALOG(saved = ShowSaveAsDialog("mixed", path, type, c.pageType), SaveAsUser(&visit));
        EXPECT_TRUE(saved);
        EXPECT_EQ(visit.proposedFilter, c.proposedFilter);
        EXPECT_EQ(visit.proposedName.utf8_string(), c.proposedName);
        if (c.pick >= 0) {
            EXPECT_EQ(visit.nameAfterPick.utf8_string(), c.nameAfterPick);
        }
        EXPECT_EQ(path.utf8_string(), folder + c.saved);
        EXPECT_EQ(type, c.type);
    }
}

}  // namespace
