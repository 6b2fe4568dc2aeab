// The Send Email panel of the real action dialog as it is drawn: its one-line
// text fields stand as tall as the dialog's choice, like every other dialog's.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

#include "gui/base/ActionDialog.h"
#include "gui/base/ActionPanel.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/ActionEmail.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/WaitFor.h"

namespace {

void ChooseKind(wxChoice* choice, int index) {
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(event);
}

// The height the toolkit asks for the control now, whatever wx remembered.
int AskedHeight(wxWindow* window) {
    window->InvalidateBestSize();
    return window->GetBestSize().y;
}

}  // namespace

// Opened on the e-mail panel and switched to it from another, each field is as
// tall as the type choice (within the theme's rounding), both as laid out and as
// the toolkit asks; under a window manager, as a person sees it.
TEST(ActionEmailFields, OneLineFieldsAreAsTallAsTheChoice) {
    guitest::TestConfig config;
    guitest::TestFrame frame{wxSize(700, 500)};
    constexpr int kSlack = 2;
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched to" : "opened on");
        // Editing a mail action opens on its panel; a new action on the sound one.
        std::unique_ptr<ActionEmail> mail;
        if (!switched) {
            mail = std::make_unique<ActionEmail>();
            mail->SetParameters(L"smtp.example.org", L"probe", L"secret", L"noc@example.org",
                                L"probe@example.org", L"Alarm: %d");
        }
        ActionDialog dialog(frame.get(), switched ? "Create Action" : "Edit Action", mail.get(), false);
        auto* choice = dynamic_cast<wxChoice*>(dialog.FindWindow(ActionDialog::ID_TYPE_CHOICE));
        ASSERT_NE(choice, nullptr);
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            guitest::WaitUntilPlaced(&shown);
            if (switched) {
                ChooseKind(choice, ACTION_EMAIL);
            }
            guitest::Settle();
            guitest::ExpectLayoutWhole(&dialog, switched ? "action_email_switched" : "action_email_opened");
            EXPECT_EQ(choice->GetSelection(), ACTION_EMAIL);
            std::vector<wxTextCtrl*> texts;
            for (wxWindow* child : dialog.GetCurrentPanel()->GetChildren()) {
                if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
                    texts.push_back(text);
                }
            }
            EXPECT_EQ(texts.size(), 5u);
            const int tall = choice->GetSize().y;
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_NEAR(texts[i]->GetSize().y, tall, kSlack) << "field " << i;
                EXPECT_NEAR(AskedHeight(texts[i]), AskedHeight(choice), kSlack) << "field " << i;
            }
            guitest::PressButton(&shown, wxID_CANCEL);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    }
}
