/*
 * Drives the capture options dialog through modal runs and checks its controls, its return code
 * and the capture configuration it leaves stored. The tests go through the fixture's Run, which
 * builds a new dialog, has a modal hook collect its controls and pass them to the test's lambda,
 * and returns what ShowModal returned. The lambda works while ShowModal is still blocking, so it
 * has to end the dialog itself. The configuration belongs to the fixture, not to a run, so what
 * one run stores is what the next run in the same test starts from.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/ListCtrlEx.h"
#include "gui/shell/CaptureOptionDlg.h"
#include "probecore/include/FilterData.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/shell/ShellTestKit.h"

namespace {

// The dialog's controls, found by id or label.
struct Controls {
    // Scans direct children only, in the order the dialog created them. The accessors below index
    // by that order, so creating the dialog's check boxes or spin controls in another order makes
    // them return the wrong control.
    explicit Controls(wxDialog& d) : dialog(d) {
        for (wxWindow* child : d.GetChildren()) {
            if (auto* box = dynamic_cast<wxCheckBox*>(child)) {
                checks.push_back(box);
            }
            if (auto* spin = dynamic_cast<wxSpinCtrl*>(child)) {
                spins.push_back(spin);
            }
        }
    }
    // at() throws when the dialog has fewer controls than expected, so a missing one ends the test
    // instead of reading past the vector.
    wxCheckBox* AutoSave() const { return checks.at(0); }
    wxCheckBox* DisableMonitor() const { return checks.at(1); }
    wxCheckBox* ShowDialog() const { return checks.at(2); }
    wxSpinCtrl* Buffer() const { return spins.at(0); }
    wxSpinCtrl* Count() const { return spins.at(1); }
    // Found by id, so creation order does not matter here. The cast is unchecked: the id must stay
    // on a control of this type.
    wxTextCtrl* Prefix() const { return static_cast<wxTextCtrl*>(dialog.FindWindow(ID_CAPTURE_SAVE_PREFIX)); }
    wxDirPickerCtrl* Folder() const { return static_cast<wxDirPickerCtrl*>(dialog.FindWindow(ID_CAPTURE_SAVE_PATH)); }
    wxString FilterButton() const { return dialog.FindWindow(ID_CAPTURE_FILTER_BUTTON)->GetLabel(); }
    wxString FilterName() const { return dialog.FindWindow(ID_CAPTURE_FILTER_NAME)->GetLabel(); }

    // A reference into the dialog being shown, so a Controls must not outlive it; Run makes one
    // inside each hook call.
    wxDialog& dialog;
    std::vector<wxCheckBox*> checks;
    std::vector<wxSpinCtrl*> spins;
};

class CaptureOptionDlgTest : public testing::Test {
protected:
    CaptureOptionDlgTest() : m_frame(wxSize(500, 400)) {}

    IGeneralConfig& General() { return m_config.General(); }
    IFilterConfig& Filters() { return *GetConfigManager()->GetFilterConfig(); }
    void AddFilter(const wchar_t* name) {
        auto* filter = new FilterData;
        filter->SetName(name);
        // A failed ASSERT returns from this helper only, and the calling test goes on with the
        // failure recorded.
        ASSERT_TRUE(Filters().AddFilter(filter));
    }
    // Runs the dialog modally; act works on it from inside the modal loop and
    // ends it (or leaves it open for the test's own end).
    // other answers the modal dialogs opened from this one that are not native
    // message boxes (those are answered by the test's expectations).
    int Run(const std::function<void(CaptureOptionDlg&, Controls&)>& act,
            const std::function<void(wxDialog&)>& other = {}) {
        // Built anew for each run, so its controls reflect the configuration stored at that
        // moment.
        CaptureOptionDlg dialog(m_frame.get(), "Capture Options");
        // Has to exist before ShowModal, which does not return until the dialog is ended.
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            // The hook also fires for dialogs opened while act is still running, such as the
            // filter picker. The type test keeps act from being called again for those.
            if (auto* options = dynamic_cast<CaptureOptionDlg*>(&shown)) {
                Controls controls(shown);
                act(*options, controls);
            } else if (other) {
                other(shown);
            }
        });
        return dialog.ShowModal();
    }

    // Declared before the frame, so it is constructed first and destroyed after the frame is gone.
    guitest::TestConfig m_config;
    guitest::TestFrame m_frame;
};

TEST_F(CaptureOptionDlgTest, FirstUseShowsTheDefaultsAndOkStoresThemUnchecked) {
    // Kept to show that OK leaves a field this test never touches, doPostAnalysis, as it was.
    const CaptureConfig before = General().GetCaptureConfig();
    const int result = Run([&](CaptureOptionDlg& dialog, Controls& c) {
        EXPECT_EQ(c.Buffer()->GetValue(), 16);
        EXPECT_EQ(c.Buffer()->GetMin(), 1);
        EXPECT_EQ(c.Buffer()->GetMax(), 256);
        EXPECT_EQ(c.Count()->GetValue(), 20);
        EXPECT_EQ(c.Count()->GetMax(), 1000);
        EXPECT_EQ(c.Prefix()->GetValue(), "tarvine_");
        EXPECT_FALSE(c.AutoSave()->GetValue());
        EXPECT_FALSE(c.DisableMonitor()->GetValue());
        EXPECT_TRUE(c.ShowDialog()->GetValue());
        EXPECT_EQ(c.FilterButton(), "Set...");
        EXPECT_EQ(c.FilterName(), "None");
        // Auto save off: its fields are disabled and OK checks none of them.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        // The enabled states come from update-UI handlers, which normally run when idle; the
        // forced update above makes them current for these checks.
        EXPECT_FALSE(c.Prefix()->IsEnabled());
        EXPECT_FALSE(c.Folder()->IsEnabled());
        EXPECT_FALSE(c.Count()->IsEnabled());
        guitest::Settle();
        guitest::SaveScreenshot(&dialog, "shell_capture_options");
        // Both new values differ from the defaults checked above (16 and true), so finding them
        // stored proves that they came from the controls.
        c.Buffer()->SetValue(64);
        c.ShowDialog()->SetValue(false);
        guitest::PressButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    const CaptureConfig stored = General().GetCaptureConfig();
    EXPECT_EQ(stored.bufferSize, 64);
    EXPECT_FALSE(stored.showDialog);
    EXPECT_EQ(stored.doPostAnalysis, before.doPostAnalysis);
}

// Help used to open at the screen's left edge, over the dialog's fields and its OK
// at 1280x800. It opens beside the dialog, on the screen, and leaves OK in sight.
TEST_F(CaptureOptionDlgTest, HelpOpensBesideTheDialogWithOkInSight) {
    // Copied out of the lambda because the windows are gone by the time they are compared.
    // helpRect stays empty when no viewer appeared, which is what the ASSERT after the run looks
    // for.
    wxRect dialogRect;
    wxRect okRect;
    wxRect helpRect;
    Run([&](CaptureOptionDlg& dialog, Controls&) {
        guitest::Click(dialog.FindWindow(wxID_HELP));
        wxHtmlHelpFrame* viewer = nullptr;
        guitest::PumpUntil([&] {
            viewer = GetHelpController()->GetFrame();
            return viewer != nullptr && viewer->IsShownOnScreen();
        });
        if (viewer != nullptr) {
            guitest::WaitUntilPlaced(viewer);
            helpRect = viewer->GetScreenRect();
        }
        dialogRect = dialog.GetScreenRect();
        okRect = dialog.FindWindow(wxID_OK)->GetScreenRect();
        guitest::SaveScreen(wxString::Format("help_beside_capture_options_%dx%d", wxGetDisplaySize().x,
                                             wxGetDisplaySize().y));
        // Must be reached whatever the help window did. A failed ASSERT inside the lambda would
        // return before this call, so the rectangles are judged after the run.
        dialog.EndModal(wxID_CANCEL);
    });
    // Closed before the checks, so a failing ASSERT does not leave the help window open for the
    // next test.
    CloseHelpController();
    guitest::Settle();
    ASSERT_FALSE(helpRect.IsEmpty()) << "no help window";
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(helpRect)) << "help reaches off the screen";
    EXPECT_FALSE(helpRect.Intersects(okRect)) << "help covers OK";
    // With room beside the dialog for a help window still readable, help covers
    // nothing of it.
    if (std::max(dialogRect.x - screen.x, screen.GetRight() - dialogRect.GetRight()) >= kHelpReadableSize.x + 8) {
        // The wider side gap decides. On a screen 1280 wide at x 0, a dialog 500 wide at x 400
        // ends at 899, leaving 400 on its left and 1279 - 899 = 380 on its right; 400 is then
        // compared with the readable width plus 8.
        EXPECT_FALSE(helpRect.Intersects(dialogRect)) << "help covers the dialog";
    }
}

TEST_F(CaptureOptionDlgTest, AutoSaveNeedsAPrefixThenAFolder) {
    struct Case {
        const char* prefix;
        bool folder;
        const char* message;  // null: stored
    };
    // The accepted case has to come last: the configuration carries over from case to case, and
    // the refused ones expect autoSaveEnable to be still false.
    const Case cases[] = {
        {"tarvine_", false, "The file path is invalid!"},
        {"", true, "The length of file prefix should be 1 - 100."},
        {"", false, "The length of file prefix should be 1 - 100."},  // the prefix first
        {"x", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + (c.folder ? " with a folder" : " without a folder"));
        bool stayedOpen = false;
        Run([&](CaptureOptionDlg& dialog, Controls& controls) {
            controls.AutoSave()->SetValue(true);
            controls.Prefix()->SetValue(c.prefix);
            controls.Folder()->SetPath(c.folder ? wxString(guitest::TestHome()) : wxString());
            if (c.message != nullptr) {
                // The message box opens inside the button press, so the expectation wraps that
                // press; it is not answered through Run's hook.
                wxTEST_DIALOG(guitest::PressButton(&dialog, wxID_OK), ExpectMessage(c.message));
            } else {
                guitest::PressButton(&dialog, wxID_OK);
            }
            // An accepted OK has already ended the modal state here. A refused one leaves the
            // dialog modal, and without the EndModal below ShowModal would never return.
            stayedOpen = dialog.IsModal();
            if (stayedOpen) {
                dialog.EndModal(wxID_CANCEL);
            }
        });
        if (c.message == nullptr) {
            EXPECT_FALSE(stayedOpen);
            const CaptureConfig stored = General().GetCaptureConfig();
            EXPECT_TRUE(stored.autoSaveEnable);
            EXPECT_EQ(stored.autoSavePrefix, L"x");
            EXPECT_EQ(wxString(stored.autoSavePath), wxString(guitest::TestHome()));
        } else {
            EXPECT_TRUE(stayedOpen);
            EXPECT_FALSE(General().GetCaptureConfig().autoSaveEnable);
        }
    }
}

TEST_F(CaptureOptionDlgTest, FilterRowFollowsTheFilterName) {
    AddFilter(L"web");
    // Read, changed and written back whole, so the other capture settings keep their values.
    CaptureConfig config = General().GetCaptureConfig();
    config.filterName = L"web";
    General().SetCaptureConfig(config);

    // An existing filter: "Remove" and its name; one press clears it; Cancel
    // stores nothing.
    int result = Run([&](CaptureOptionDlg& dialog, Controls& c) {
        EXPECT_EQ(c.FilterButton(), "Remove");
        EXPECT_EQ(c.FilterName(), "web");
        guitest::PressButton(&dialog, ID_CAPTURE_FILTER_BUTTON);
        EXPECT_EQ(c.FilterButton(), "Set...");
        EXPECT_EQ(c.FilterName(), "None");
        // GetConfig gives the dialog's own working copy. The press empties the name there, while
        // the stored configuration still says "web" after Cancel.
        EXPECT_TRUE(dialog.GetConfig().filterName.empty());
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(General().GetCaptureConfig().filterName, L"web");

    // Pressed again: the picker; cancelled, nothing changes; chosen, the name.
    // The "Select Filter" picker: cancelled, then its first row chosen.
    bool choose = false;
    // Captures choose by reference, so the same lambda cancels the picker on its first showing and
    // accepts on the second, once the test has flipped the flag between presses.
    const auto pick = [&](wxDialog& picker) {
        EXPECT_EQ(picker.GetTitle(), "Select Filter");
        auto* list = guitest::FindChild<ListCtrlEx>(&picker);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), 1);
        if (choose) {
            list->SelectOnly(0);
        }
        guitest::PressButton(&picker, choose ? wxID_OK : wxID_CANCEL);
    };
    Run([&](CaptureOptionDlg& dialog, Controls& c) {
        // The cancelled run left "web" stored, so this press only clears it. The second press
        // finds no filter and opens the picker, which is cancelled.
        guitest::PressButton(&dialog, ID_CAPTURE_FILTER_BUTTON);
        guitest::PressButton(&dialog, ID_CAPTURE_FILTER_BUTTON);
        EXPECT_EQ(c.FilterName(), "None");
        choose = true;
        guitest::PressButton(&dialog, ID_CAPTURE_FILTER_BUTTON);
        EXPECT_EQ(c.FilterButton(), "Remove");
        EXPECT_EQ(c.FilterName(), "web");
        guitest::PressButton(&dialog, wxID_OK);
    }, pick);
    EXPECT_EQ(General().GetCaptureConfig().filterName, L"web");

    // A stale name (its filter deleted): "None", and stored back as it was.
    ASSERT_TRUE(Filters().DeleteFilter(L"web"));
    result = Run([&](CaptureOptionDlg& dialog, Controls& c) {
        EXPECT_EQ(c.FilterButton(), "Set...");
        EXPECT_EQ(c.FilterName(), "None");
        guitest::PressButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // The row showed "None" only because the filter no longer exists; the name itself is dropped
    // by pressing the button, not by OK.
    EXPECT_EQ(General().GetCaptureConfig().filterName, L"web");
}

}  // namespace
