#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/kit/DialogFit.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSize.h"

namespace {

constexpr long kQuestion = wxYES | wxNO | wxICON_EXCLAMATION;  // 0x10A
constexpr long kNotice = wxOK | wxICON_EXCLAMATION;            // 0x104

// The labels of the dialog's buttons, left to right.
std::vector<wxString> ButtonLabels(wxWindow* dialog) {
    std::vector<std::pair<int, wxString>> found;
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* button = dynamic_cast<wxButton*>(child)) {
            found.emplace_back(button->GetPosition().x, button->GetLabel());
        }
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<wxString> labels;
    for (auto& f : found) {
        labels.push_back(f.second);
    }
    return labels;
}

// Ticks (or not) "Do not warn me again" and presses the button, as a user would.
guitest::ModalAnswer Answer(bool tick, int button, wxString* screenshot = nullptr) {
    return guitest::ModalAnswer([=](wxDialog& dialog) {
        auto* box = guitest::FindChild<wxCheckBox>(&dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetLabel(), "Do not warn me again");
        if (tick) {
            guitest::Click(box, wxPoint(box->GetClientSize().y / 2, box->GetClientSize().y / 2));
            EXPECT_TRUE(guitest::PumpUntil([&] { return box->GetValue(); })) << "the click missed the box";
        }
        if (screenshot != nullptr) {
            *screenshot = guitest::SaveScreenshot(&dialog, "warning-box");
        }
        if (button == wxID_CANCEL || button == wxID_OK) {
            // The dialog's standard handling of OK and Cancel.
            guitest::PressButton(&dialog, button);
        } else {
            auto* target = dynamic_cast<wxButton*>(dialog.FindWindow(button));
            ASSERT_NE(target, nullptr) << "no button " << button;
            guitest::Click(target);
        }
    });
}

TEST(ShowWarning, AnswersAndTheDoNotWarnSwitchPersist) {
    guitest::TestConfig config;
    guitest::TestFrame frame;
    struct Case {
        const char* what;
        int id;
        long style;
        bool tick;
        int button;
        bool result;
        bool enabledAfter;
    } const cases[] = {
        {"No, ticked: stays on", 3, kQuestion, true, wxID_NO, false, true},
        {"Yes, not ticked: stays on", 3, kQuestion, false, wxID_YES, true, true},
        {"Yes, ticked: switched off", 3, kQuestion, true, wxID_YES, true, false},
        {"notice OK, ticked: switched off", 0, kNotice, true, wxID_OK, true, false},
        {"last id, Yes ticked: switched off", 20, kQuestion, true, wxID_YES, true, false},
        {"Cancel, ticked: stays on", 7, wxYES | wxNO | wxCANCEL, true, wxID_CANCEL, false, true},
    };
    for (const Case& c : cases) {
        auto answer = Answer(c.tick, c.button);
        EXPECT_EQ(ShowWarning(frame.get(), c.id, "Reset all monitor statistics?", c.style), c.result) << c.what;
        EXPECT_EQ(answer.Count(), 1) << c.what;
        EXPECT_EQ(config.General().IsWarningEnabled(c.id), c.enabledAfter) << c.what;
    }
    // A switched-off warning is not shown and counts as Yes, even for a question.
    for (int id : {3, 0, 20}) {
        guitest::ModalAnswer none([](wxDialog& d) {
            ADD_FAILURE() << "a switched-off warning was shown";
            d.EndModal(wxID_NO);
        });
        EXPECT_TRUE(ShowWarning(frame.get(), id, "Stop the capture?", kQuestion)) << id;
        EXPECT_EQ(none.Count(), 0);
    }
    // The switches live in the general configuration's file.
    config.Reopen();
    for (int id : {3, 0, 20}) {
        EXPECT_FALSE(config.General().IsWarningEnabled(id)) << id;
    }
    EXPECT_TRUE(config.General().IsWarningEnabled(7));
}

TEST(ShowWarning, IdsOutsideTheSwitchesFollowTheConfiguration) {
    guitest::TestConfig config;
    guitest::TestFrame frame;
    {
        guitest::ModalAnswer none([](wxDialog& d) { d.EndModal(wxID_NO); });
        EXPECT_TRUE(ShowWarning(frame.get(), -1, "never shown", kQuestion));
        EXPECT_EQ(none.Count(), 0);
    }
    // 21 is always asked: ticking the box changes nothing.
    for (int round = 0; round < 2; ++round) {
        auto answer = Answer(true, wxID_YES);
        EXPECT_TRUE(ShowWarning(frame.get(), 21, "asked every time", kQuestion));
        EXPECT_EQ(answer.Count(), 1) << "round " << round;
    }
}

// Esc used to leave a Yes/No question open ("Switching adapter will reset monitor
// statistics. Continue?"): the dialog's own Esc looks for Cancel, then OK. Every
// kind of box the program asks through, with a real Esc key on the shown box and
// "Do not warn me again" ticked: the answer is the one that changes nothing, and
// the warning stays on.
TEST(ShowWarning, EscGivesTheAnswerThatChangesNothing) {
    guitest::TestConfig config;
    guitest::TestFrame frame;
    struct Case {
        const char* what;
        long style;
        bool withSwitch;
        int answer;  // what the box ends with
    } const cases[] = {
        {"question Yes/No", kQuestion, true, wxID_NO},
        {"question Yes/No, warning icon", wxYES_NO | wxICON_WARNING, true, wxID_NO},
        {"question Yes/No/Cancel", wxYES | wxNO | wxCANCEL | wxICON_QUESTION, true, wxID_CANCEL},
        {"question OK/Cancel", wxOK | wxCANCEL | wxICON_EXCLAMATION, true, wxID_CANCEL},
        {"plain box Yes/No", wxYES_NO | wxICON_QUESTION, false, wxID_NO},
        {"plain box OK/Cancel", wxOK | wxCANCEL | wxICON_WARNING, false, wxID_CANCEL},
        {"plain notice OK", wxOK | wxICON_WARNING, false, wxID_OK},
    };
    constexpr int kSwitch = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool escaped = false;
        guitest::ModalAnswer answer([&](wxDialog& dialog) {
            if (auto* box = guitest::FindChild<wxCheckBox>(&dialog)) {
                box->SetValue(true);
            }
            ASSERT_TRUE(guitest::PumpUntil([&] { return dialog.IsActive(); })) << "the box never took the keyboard";
            wxUIActionSimulator().Char(WXK_ESCAPE);
            escaped = guitest::PumpUntil([&] { return !dialog.IsModal(); });
            if (!escaped) {
                dialog.EndModal(wxID_ABORT);
            }
        });
        if (c.withSwitch) {
            const bool yes = ShowWarning(frame.get(), kSwitch,
                                         "Switching adapter will reset monitor statistics. Continue?", c.style);
            EXPECT_EQ(yes, c.answer == wxID_OK || c.answer == wxID_YES);
            EXPECT_TRUE(config.General().IsWarningEnabled(kSwitch)) << "Esc switched the warning off";
        } else {
            EXPECT_EQ(ShowMessageBox(frame.get(), "Are you sure you want to reset all monitor statistics?",
                                     "Tarvine", c.style),
                      c.answer);
        }
        EXPECT_EQ(answer.Count(), 1);
        EXPECT_TRUE(escaped) << "Esc left the box open";
    }
}

TEST(MessageDialogEx, ButtonsIconAndLayout) {
    guitest::TestFrame frame;
    struct Case {
        long style;
        std::vector<wxString> buttons;
    } const cases[] = {
        {kQuestion, {"&Yes", "&No"}},
        {kNotice, {"&OK"}},
        {wxYES | wxOK | wxNO | wxCANCEL, {"&Yes", "&OK", "&No", "&Cancel"}},
        {wxNO | wxCANCEL | wxICON_INFORMATION, {"&No", "&Cancel"}},
    };
    for (const Case& c : cases) {
        MessageDialogEx dialog(frame.get(), "Close all pages?", "Tarvine", c.style);
        EXPECT_EQ(ButtonLabels(&dialog), c.buttons) << c.style;
        EXPECT_EQ(dialog.GetTitle(), "Tarvine");
        EXPECT_FALSE(dialog.DoNotWarn());
        EXPECT_EQ(dialog.GetFont(), frame->GetFont());
        EXPECT_EQ(dialog.GetMinSize(), dialog.GetSize());
    }
    struct IconCase {
        long style;
        const char* art;
    } const icons[] = {
        {wxICON_QUESTION | wxICON_EXCLAMATION, wxART_QUESTION}, {wxICON_EXCLAMATION | wxICON_HAND, wxART_WARNING},
        {wxICON_HAND | wxICON_INFORMATION, wxART_ERROR},         {wxICON_INFORMATION, wxART_INFORMATION},
        {wxYES | wxNO, wxART_QUESTION},
    };
    for (const IconCase& c : icons) {
        EXPECT_EQ(MessageDialogEx::IconArtId(c.style), c.art) << c.style;
    }
}

TEST(MessageDialogEx, ScreenshotOfAQuestion) {
    guitest::TestConfig config;
    guitest::TestFrame frame;
    wxString path;
    auto answer = Answer(true, wxID_NO, &path);
    EXPECT_FALSE(ShowWarning(frame.get(), 5,
                             "The capture buffer holds packets that are not saved.\nStop the capture anyway?",
                             kQuestion));
    EXPECT_FALSE(path.empty());
}

}  // namespace

namespace {

// The toolkit's own message boxes showed no icon whatever their style asked
// (a failed Switch Adapter, the refusal during a capture): the error box now
// shows its red sign. Read from a picture of the screen while the box is up.
TEST(MessageBoxIcons, ANativeErrorBoxShowsItsIcon) {
    ShowMessageBoxIcons();
    guitest::TestFrame frame(wxSize(400, 300));
    int reddish = -1;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxString shot = guitest::SaveScreen("native_error_box");
        wxImage screen(shot, wxBITMAP_TYPE_PNG);
        reddish = 0;
        for (int y = 0; y < screen.GetHeight(); ++y) {
            for (int x = 0; x < screen.GetWidth(); ++x) {
                reddish += screen.GetRed(x, y) > 180 && screen.GetGreen(x, y) < 90 && screen.GetBlue(x, y) < 90;
            }
        }
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    timer.StartOnce(1500);
    wxMessageBox("Something wrong during opening adapter", "Switch Adapter", wxOK | wxICON_ERROR, frame.get());
    EXPECT_GT(reddish, 50) << "no error sign on the box";
}

}  // namespace

namespace {

// Texts no line of a box holds: one word of 3,000 characters (a filter's name),
// an address of 3,008, and 300 short lines.
std::vector<wxString> LongBoxTexts() {
    wxString lines;
    for (int i = 1; i <= 300; ++i) {
        lines += wxString::Format("\"host-%d.example\": its editor refuses it.\n", i);
    }
    return {
        "\"" + wxString(3000, 'f') + "\": its editor refuses it.",
        "The address " + wxString("10.0.0.1") + wxString(3000, '0') + " already exists in the name table.",
        lines};
}

// Every kind of box the program shows (each set of buttons the box offers, with
// and without "Do not warn me again", the icons in turn) with texts far longer
// than a screen, at a user's screen and a larger one: as the X server holds it
// with the window manager's frame, each lies within the work area, and the
// button it answers with lies on the screen. The kinds come from the box's own
// style bits, so a button added later is walked too.
TEST(MessageDialogEx, EveryKindOfBoxWithLongTextsLiesWithinTheWorkArea) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager gives a work area and frames";
    }
    KeepWindowsOnScreen();
    const long kButtonBits[] = {wxYES, wxOK, wxNO, wxCANCEL};
    const long kIconBits[] = {wxICON_QUESTION, wxICON_EXCLAMATION, wxICON_HAND, wxICON_INFORMATION};
    const std::vector<wxString> texts = LongBoxTexts();
    for (const wxSize& screen : {guitest::kUsersScreen, wxSize(1600, 1000)}) {
        guitest::ScreenOfSize size(screen);
        if (!size.Resizable()) {
            GTEST_SKIP() << "the X server cannot show " << screen.x << "x" << screen.y;
        }
        guitest::TestFrame frame(wxSize(600, 400));
        int walked = 0;
        for (unsigned set = 1; set < 1u << std::size(kButtonBits); ++set) {
            long style = kIconBits[set % std::size(kIconBits)];
            for (size_t bit = 0; bit < std::size(kButtonBits); ++bit) {
                style |= (set >> bit & 1u) != 0 ? kButtonBits[bit] : 0;
            }
            const wxString& text = texts[set % texts.size()];
            const bool withSwitch = set % 2 == 0;
            SCOPED_TRACE(wxString::Format("%dx%d, style %#lx, text %u, switch %d", screen.x, screen.y, style,
                                          set % unsigned(texts.size()), int(withSwitch))
                             .utf8_string());
            MessageDialogEx box(frame.get(), text, "Tarvine", style, wxDefaultPosition, withSwitch);
            std::vector<std::string> faults;
            guitest::ModalAnswer answer([&](wxDialog& shown) {
                guitest::WaitUntilPlaced(&shown);
                guitest::WaitUntilServerHasItsSize(&shown);
                guitest::Settle();
                faults = guitest::OffTheWorkArea(&shown);
                if (set == 1) {
                    guitest::SaveScreen(wxString::Format("long_box_%dx%d", screen.x, screen.y));
                }
                shown.EndModal(wxID_CANCEL);
            });
            box.ShowModal();
            ++walked;
            for (const std::string& fault : faults) {
                ADD_FAILURE() << fault;
            }
        }
        std::cout << "[ walked   ] " << walked << " boxes at " << screen.x << "x" << screen.y << std::endl;
    }
}

// After Export All the "Please wait, saving..." panel stayed over the box that
// told the result and hid its text. When an answer box shows, no wait panel does:
// the box is the only window besides its owner.
TEST(MessageDialogEx, NoWaitPanelStaysOverAnAnswer) {
    guitest::TestFrame frame(wxSize(500, 300));
    WaitPanel saving("Please wait, saving...", frame.get());
    guitest::Settle();
    const auto shownBesides = [&](wxWindow* box) {
        std::vector<std::string> shown;
        for (wxWindow* window : wxTopLevelWindows) {
            if (window != box && window != frame.get() && window->IsShown()) {
                shown.push_back((window->GetClassInfo()->GetClassName() + wxString(" \"") +
                                 window->GetLabel() + "\" named " + window->GetName())
                                    .utf8_string());
            }
        }
        return shown;
    };
    ASSERT_EQ(shownBesides(nullptr).size(), 1u) << "no wait panel to hide";
    std::vector<std::string> over;
    guitest::ModalAnswer answer([&](wxDialog& box) {
        over = shownBesides(&box);
        box.EndModal(wxID_OK);
    });
    ShowMessageBox(frame.get(), "Export items success!", "Tarvine", wxOK | wxICON_INFORMATION);
    EXPECT_EQ(answer.Count(), 1);
    for (const std::string& window : over) {
        ADD_FAILURE() << "shown with the answer: " << window;
    }
}

}  // namespace
