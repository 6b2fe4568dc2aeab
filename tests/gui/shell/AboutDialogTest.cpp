/*
 * Checks the About box from its text helpers up to the dialog on screen. The build date and email
 * tests run tables of cases, each failure printing the input in quotes so blanks and an empty
 * string can be seen. The version test ties the dated line to the date helper, and the dialog test
 * then relies on that line as the first label. That last test reads the dialog's children before
 * showing it, and only then runs it modally.
 */
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/regex.h>
#include <wx/stattext.h>

#include "gui/base/EditorHelpers.h"
#include "gui/shell/AboutDialog.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Text that is not a month, a day and a year comes back as text, with runs of blanks cut to one.
// So "Foo  1 2026" loses a blank, while "Dec 12 " keeps its single trailing one.
TEST(AboutDialog, BuildDateFromTheCompilersDateText) {
    struct Case {
        const char* compilerDate;
        const char* expected;
    };
    const Case cases[] = {
        {"Dec 12 2026", "2026-12-12"},
        {"Jan  7 2025", "2025-01-07"},  // the compiler pads a one-digit day with a blank
        {"Jun 30 1999", "1999-06-30"},
        {"Sep   3   2024", "2024-09-03"},
        {"dec 12 2026", "dec 12 2026"},  // months compare case-sensitively
        {"Foo  1 2026", "Foo 1 2026"},   // not a month: runs of blanks still reduced
        {"Dec 12", "Dec 12"},
        {"Dec x1 2026", "Dec x1 2026"},
        {"Dec 12 20a6", "Dec 12 20a6"},
        {"Dec 12 ", "Dec 12 "},
        {"unknown", "unknown"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatBuildDate(c.compilerDate), c.expected) << "date text \"" << c.compilerDate << "\"";
    }
}

TEST(AboutDialog, VersionLineCarriesTheBuildDate) {
    const wxString date = BuildDateText();
    // The date changes with each build, so only its shape is checked. Date text handed back
    // unconverted, such as "Dec 12 2026", fails here.
    EXPECT_TRUE(wxRegEx("^[0-9]{4}-[0-9]{2}-[0-9]{2}$").Matches(date)) << date;
    EXPECT_EQ(VersionText(), " 1.2.34 (" + date + ")");
}

TEST(AboutDialog, EmailPatternAcceptsWholeAddressesOnly) {
    // Pins the pattern's length, so an edit that adds or drops a character fails even when every
    // address below still passes.
    EXPECT_EQ(EmailRegex().length(), 89u);
    wxRegEx email(EmailRegex(), wxRE_EXTENDED);
    ASSERT_TRUE(email.IsValid());
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"support@tarvine.net", true},
        {"a.b-c_d@mail.example.co.uk", true},
        {"x@y.museum", true},
        {"first.last@sub-domain.example.org", true},
        {"a@b.abcdefghi", true},    // 9-letter top-level domain
        {"a@b.abcdefghij", false},  // 10 letters
        {"a@b.c", false},           // 1 letter
        {".a@b.com", false},
        {"a.@b.com", false},
        {"-a@b.com", false},
        {"a-@b.com", false},
        {"a@-b.com", false},
        {"a@b-.com", false},
        {"a@.b.com", false},
        {"ab.com", false},
        {"a@bcom", false},
        {"a@b.c0m", false},
        {" a@b.com", false},
        {"a@b.com x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(email.Matches(c.address), c.accepted) << "address \"" << c.address << "\"";
    }
}

TEST(AboutDialog, ShowsVersionAndLinksAndEndsWithOk) {
    guitest::TestFrame frame(wxSize(400, 300), "Tarvine");
    AboutDialog dialog(frame.get(), "About Tarvine");
    EXPECT_EQ(dialog.GetTitle(), "About Tarvine");
    std::vector<wxString> texts;
    std::vector<wxGenericHyperlinkCtrl*> links;
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            texts.push_back(text->GetLabel());
            EXPECT_TRUE(text->GetFont().GetWeight() == wxFONTWEIGHT_BOLD) << text->GetLabel();
            EXPECT_EQ(text->GetFont().GetPointSize(), 9);
        }
        if (auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(child)) {
            links.push_back(link);
        }
    }
    // Stops the test before the indexed reads below could run past the end of the vector.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], VersionText());
    EXPECT_EQ(texts[1], "Contact us by");
    EXPECT_EQ(texts[2], "or");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->GetLabel(), kWebSiteHost);
    EXPECT_EQ(links[0]->GetURL(), kWebSiteUrl);
    EXPECT_EQ(links[1]->GetLabel(), kSupportEmail);
    EXPECT_EQ(links[1]->GetURL(), wxString("mailto:") + kSupportEmail);
    // The best size is the minimum: nothing may be cut off.
    EXPECT_EQ(dialog.GetMinSize(), dialog.GetBestSize());
    EXPECT_GE(dialog.GetClientSize().x, links[1]->GetRect().GetRight());

    // Has to exist before ShowModal, which blocks until the handler has pressed OK from inside the
    // modal loop.
    guitest::ModalAnswer answer([](wxDialog& shown) {
        guitest::Settle();
        guitest::SaveScreenshot(&shown, "about-dialog");
        guitest::PressButton(&shown, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(answer.Count(), 1);
}

}  // namespace
