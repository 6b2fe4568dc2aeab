/*
 * Exercises the panel displayed in place of a disabled feature: its texts, its button and what a
 * press leads to. The first and third tests swap the options dialog for a lambda through
 * DialogSeam, whose hooks are shared state and are therefore saved and put back. The second gives
 * the panel a callback of its own, which writes to g_calls, and the third calls the standard
 * callback directly with arguments it must ignore.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>

#include <vector>

#include "gui/base/DialogSeam.h"
#include "gui/base/DisabledPanel.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Collects the labels of the direct children only, in child order, so the tests can compare the
// order of the texts too. The cast drops the button and other kinds of window.
std::vector<wxString> ShownTexts(wxWindow* window) {
    std::vector<wxString> texts;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            texts.push_back(text->GetLabel());
        }
    }
    return texts;
}

// Remember is a plain function and can capture nothing, so it records here; a test that uses it
// clears the list first.
std::vector<wxString> g_calls;
void Remember(wxVariant* argument) {
    g_calls.push_back(argument->GetString());
}

}  // namespace

TEST(DisabledPanel, ClickHereOpensTheOptionPage) {
    guitest::TestFrame frame(wxSize(640, 200));
    auto* panel = new DisabledPanel(frame.get(), "Matrix Map", "Analysis Modules");
    frame->Layout();
    guitest::Settle();
    EXPECT_EQ(ShownTexts(panel), (std::vector<wxString>{
                                "Matrix Map is currently disabled.",
                                "to go to option page, which will allow you to enable Matrix Map.",
                            }));
    // The lookup by id yields a plain wxWindow, so a null result here means either no such child
    // or one that is not a button.
    auto* button = dynamic_cast<wxButton*>(panel->FindWindow(DisabledPanel::kButtonId));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "&Click Here");
    guitest::SaveScreenshot(frame.get(), "shell_disabled_panel");

    // The options dialog is another folder's: the panel asks for it through the seam.
    const DialogHooks saved = DialogSeam::GetHooks();
    wxString shownPage;
    wxWindow* dialogParent = nullptr;
    int calls = 0;
    DialogSeam::SetShowOptions([&](wxWindow* parent, const wxString& page) {
        dialogParent = parent;
        shownPage = page;
        ++calls;
    });
    guitest::Click(button);
    ASSERT_TRUE(guitest::PumpUntil([&] { return calls == 1; }));
    DialogSeam::SetHooks(saved);
    EXPECT_EQ(shownPage, "Analysis Modules");
    EXPECT_EQ(dialogParent, frame.get()) << "over the panel's top-level window";
    EXPECT_EQ(ShownTexts(panel).front(), "Matrix Map is currently disabled.") << "the panel itself is unchanged";
}

TEST(DisabledPanel, GeneralFormCallsItsCallback) {
    guitest::TestFrame frame(wxSize(640, 200));
    g_calls.clear();
    auto* panel = new DisabledPanel(frame.get(), "Top IP Hosts", "to enable the IP host table.", &Remember,
                                    wxVariant("component 5"));
    EXPECT_EQ(ShownTexts(panel), (std::vector<wxString>{"Top IP Hosts", "to enable the IP host table."}));
    EXPECT_TRUE(panel->GetOptionPage().empty());
    guitest::ModalAnswer none([](wxDialog& dialog) { dialog.EndModal(wxID_CANCEL); });
    // Pressed twice to show that the argument is still there after the first call: both presses
    // must deliver "component 5".
    ASSERT_TRUE(guitest::PressButton(panel, DisabledPanel::kButtonId));
    ASSERT_TRUE(guitest::PressButton(panel, DisabledPanel::kButtonId));
    EXPECT_EQ(g_calls, (std::vector<wxString>{"component 5", "component 5"}));
    EXPECT_EQ(none.Count(), 0);
}

TEST(DisabledPanel, StandardCallbackChecksItsArgument) {
    guitest::TestFrame frame;
    auto* other = new wxPanel(frame.get());
    guitest::ModalAnswer answer([](wxDialog& dialog) { dialog.EndModal(wxID_OK); });
    // Three unfit arguments: a string, an object that is a wxPanel but no DisabledPanel, and a
    // variant holding nothing. The null pointer follows after the loop.
    wxVariant notAnObject("Analysis Modules");
    wxVariant anotherPanel(static_cast<wxObject*>(other));
    wxVariant empty;
    const DialogHooks saved = DialogSeam::GetHooks();
    int calls = 0;
    DialogSeam::SetShowOptions([&](wxWindow*, const wxString&) { ++calls; });
    for (wxVariant* argument : {&notAnObject, &anotherPanel, &empty}) {
        DisabledPanel::OpenOptionPage(argument);
    }
    DisabledPanel::OpenOptionPage(nullptr);
    // The hook refers to the local counter, so the saved hooks return before the test ends.
    DialogSeam::SetHooks(saved);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(answer.Count(), 0);
}
