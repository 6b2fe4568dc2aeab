/*
 * Drives wxRegExValidator inside a live dialog and checks which texts pass, what the warning box
 * says, how text moves to and from a string, and what a broken pattern reports. The fixture's
 * Validate() runs the dialog's validation; when the caller passes a string to fill, it does so
 * under wxTEST_DIALOG, where ExpectWarning answers the box and hands its text, title and style
 * back. A test sets the validator, then the field's text, then validates. Pattern faults surface
 * as wx assertions, which AssertCatcher gathers in a static list, so a test that counts them has
 * to start from a known state.
 */
#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "gui/contributes/regexvalidator.h"
#include "gui/kit/MessageDialogEx.h"
#include "tests/gui/contributes/AssertCatcher.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Answers the warning box and keeps what it said.
class ExpectWarning : public wxExpectModalBase<MessageDialogEx> {
public:
    // OnInvoked() is const, so the results leave through these pointers; the caller's variables
    // must outlive the wxTEST_DIALOG call.
    ExpectWarning(wxString* message, wxString* caption, long* style)
        : m_message(message), m_caption(caption), m_style(style) {}

protected:
    // Called by wx in place of the box's modal loop. The value returned here becomes the result of
    // ShowModal(), so no click is needed.
    int OnInvoked(MessageDialogEx* dialog) const override {
        *m_message = dialog->GetMessage();
        *m_caption = dialog->GetTitle();
        *m_style = dialog->GetStyle();
        return wxID_OK;
    }

private:
    wxString* m_message;
    wxString* m_caption;
    long* m_style;
};

class RegExValidatorTest : public testing::Test {
protected:
    // The dialog is shown modeless, so the test body keeps control. It has to be on screen for the
    // focus check, since a hidden field cannot take the focus.
    RegExValidatorTest() {
        m_dialog = new wxDialog(m_frame.get(), wxID_ANY, "Value Rule");
        m_field = new wxTextCtrl(m_dialog, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_field, 0, wxEXPAND | wxALL, 8);
        m_dialog->SetSizerAndFit(sizer);
        m_dialog->Show();
        guitest::Settle();
    }
    // Destroy() also deletes the field and its validator. This body runs before m_frame is torn
    // down, so the parent still exists.
    ~RegExValidatorTest() override { m_dialog->Destroy(); }

    // Validates the dialog; the warning box's text when one was shown.
    bool Validate(wxString* shown = nullptr) {
        wxString message;
        wxString caption;
        long style = 0;
        bool ok = true;
        if (shown != nullptr) {
            // The macro takes the code to run as its first argument, so the result comes out by
            // assignment. It reports a failure when the expected box does not appear.
            wxTEST_DIALOG(ok = m_dialog->Validate(), ExpectWarning(&message, &caption, &style));
            EXPECT_EQ(caption, "Tarvine");
            EXPECT_TRUE(style & wxICON_EXCLAMATION);
            *shown = message;
        } else {
            // No answer is prepared on this path: use it for texts that should pass or a field
            // that is skipped.
            ok = m_dialog->Validate();
        }
        return ok;
    }

    guitest::TestFrame m_frame;
    wxDialog* m_dialog = nullptr;
    wxTextCtrl* m_field = nullptr;
};

TEST_F(RegExValidatorTest, TheWholeTextMustMatch) {
    struct Case {
        const char* pattern;
        const char* text;
        bool valid;
    };
    // In the hex rows the group takes two digits at a time: 0xFF00ff00 is four pairs and passes,
    // while 0xFFF is one pair with a digit left over and fails. The last row has six characters
    // against a limit of five.
    const Case cases[] = {
        {"^[0-9]+$", "123", true},
        {"^[0-9]+$", "12a", false},
        {"[0-9]+", "a12", false},  // the match 12 is not the whole text
        {"[0-9]+", "12", true},
        {"[0-9]+", "", false},
        {"[0-9]*", "", true},
        {"^0x([0-9a-fA-F][0-9a-fA-F]){1,8}$", "0xFF00ff00", true},
        {"^0x([0-9a-fA-F][0-9a-fA-F]){1,8}$", "0xFFF", false},
        {"^.{1,5}$", "abcdef", false},
    };
    for (const Case& c : cases) {
        // SetValidator() stores a clone and drops the validator of the previous round, so a
        // temporary is enough.
        m_field->SetValidator(wxRegExValidator(c.pattern, nullptr, "Mask format invalid!"));
        // ChangeValue() sends no text event, unlike SetValue(), so validation runs only when
        // Validate() asks for it.
        m_field->ChangeValue(wxString::FromUTF8(c.text));
        wxString shown;
        if (c.valid) {
            EXPECT_TRUE(Validate()) << c.pattern << " on '" << c.text << "'";
        } else {
            EXPECT_FALSE(Validate(&shown)) << c.pattern << " on '" << c.text << "'";
            EXPECT_EQ(shown, "Mask format invalid!");
        }
    }
}

TEST_F(RegExValidatorTest, AFailedTextTakesTheFocusAndADisabledFieldPasses) {
    m_field->SetValidator(wxRegExValidator("^[0-9]+$", nullptr, "Port must be a number!"));
    m_field->ChangeValue("http");
    wxString shown;
    EXPECT_FALSE(Validate(&shown));
    // The toolkit may move the focus a little later, so the check pumps events until it arrives.
    EXPECT_TRUE(guitest::PumpUntil([&] { return wxWindow::FindFocus() == m_field; }));
    // The text is still "http", so the pass below can come only from the field being disabled.
    m_field->Disable();
    EXPECT_TRUE(Validate());
}

TEST_F(RegExValidatorTest, TransfersToAndFromItsStringAndWorksOnComboBoxes) {
    // The validator keeps the address of this string, which therefore has to stay alive while
    // transfers can run.
    wxString mask = "0x00FF";
    m_field->SetValidator(wxRegExValidator("^0x[0-9A-F]+$", &mask, "Mask format invalid!"));
    ASSERT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_EQ(m_field->GetValue(), "0x00FF");
    m_field->ChangeValue("0xFFFF");
    ASSERT_TRUE(m_dialog->TransferDataFromWindow());
    EXPECT_EQ(mask, "0xFFFF");

    // Without storage nothing moves, and validation still runs.
    m_field->SetValidator(wxRegExValidator("^0x[0-9A-F]+$", nullptr, "Mask format invalid!"));
    // Differs from the "0xFFFF" now in mask, so an unwanted write into the field would show.
    m_field->ChangeValue("0x12");
    EXPECT_TRUE(m_dialog->TransferDataToWindow());
    EXPECT_EQ(m_field->GetValue(), "0x12");

    auto* combo = new wxComboBox(m_dialog, wxID_ANY, "25");
    wxString port;
    combo->SetValidator(wxRegExValidator("^[0-9]{1,5}$", &port, "Port invalid!"));
    // Calls the combo's own clone directly, which leaves the text field out of the result. The
    // clone still holds the address of port.
    EXPECT_TRUE(combo->GetValidator()->Validate(m_dialog));
    EXPECT_TRUE(combo->GetValidator()->TransferFromWindow());
    EXPECT_EQ(port, "25");
}

TEST_F(RegExValidatorTest, ABrokenPatternIsReportedAndNeverBlocksTheDialogSilently) {
    // Has to exist before the broken validator is made, because the constructor already reports
    // the pattern.
    AssertCatcher asserts;
    wxRegExValidator broken("([0-9", nullptr, "Value invalid!");
    ASSERT_FALSE(AssertCatcher::Messages().empty());
    EXPECT_TRUE(AssertCatcher::Messages()[0].Contains("syntax error")) << AssertCatcher::Messages()[0];
    EXPECT_TRUE(broken.GetRegEx().empty());
    m_field->SetValidator(broken);
    m_field->ChangeValue("anything");
    // No silent refusal: the dialog may close, and the fault was reported.
    EXPECT_TRUE(m_dialog->Validate());
    EXPECT_TRUE(m_dialog->TransferDataFromWindow());
    // A lower bound: the exact number of later steps that report the pattern again is left open.
    EXPECT_GE(AssertCatcher::Messages().size(), 2u);

    // A validator on a window of another class refuses.
    AssertCatcher::Messages().clear();
    wxRegExValidator onDialog("^a$", nullptr, "x");
    // Attached by hand, as SetValidator() would do for a field; the validator then sees a wxDialog
    // as its window.
    onDialog.SetWindow(m_dialog);
    EXPECT_FALSE(onDialog.Validate(m_dialog));
    ASSERT_EQ(AssertCatcher::Messages().size(), 1u);
    EXPECT_TRUE(AssertCatcher::Messages()[0].Contains("only for wxTextCtrl")) << AssertCatcher::Messages()[0];
}

}  // namespace
