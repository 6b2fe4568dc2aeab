#include <gtest/gtest.h>
#include <wx/log.h>

#include <string>
#include <vector>

#include "gui/kit/BrowserStart.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/ProgramLog.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// A Cyrillic "а" in a Latin name: drawn as "apple".
const wxString kLookAlikeUrl = wxString::FromUTF8("http://\xd0\xb0pple.test/");

// What the toolkit would show in a window of its own is told in the kit's box once
// the program is idle, what came together in one box, a wire text with its
// escapes; what the user need not know is only written down.
TEST(ProgramLog, ToolkitReportsReachTheKitsBoxWithTheWireEscapes) {
    guitest::UnshownAnswers boxes;
    {
        guitest::ProgramLogInstalled log;
        wxLogError("Failed to open URL \"%s\" in default browser.", kLookAlikeUrl);
        wxLogWarning("second report");
        EXPECT_TRUE(boxes.told.empty()) << "told while the toolkit was still inside its call";
        wxLog::FlushActive();
        wxLogInfo("only written down");
        wxLogStatus("only written down");
        wxLog::FlushActive();
        wxLogWarning("a warning alone");
        wxLog::FlushActive();
    }
    EXPECT_TRUE(boxes.others.empty()) << boxes.others[0];
    ASSERT_EQ(boxes.told.size(), 2u);
    EXPECT_TRUE(boxes.told[0].Contains("second report")) << boxes.told[0];
    EXPECT_TRUE(boxes.told[0].Contains("\\u0430pple.test")) << boxes.told[0];
    EXPECT_FALSE(boxes.told[0].Contains(kLookAlikeUrl)) << "the look-alike shown as it is";
    EXPECT_NE(boxes.styles[0] & wxICON_ERROR, 0);
    EXPECT_EQ(boxes.told[1], "a warning alone");
    EXPECT_NE(boxes.styles[1] & wxICON_EXCLAMATION, 0);
}

TEST(ProgramLog, BrowserNotStartedShowsTheUrlWithItsEscapes) {
    guitest::UnshownAnswers boxes;
    TellBrowserNotStarted(nullptr, kLookAlikeUrl);
    ASSERT_EQ(boxes.told.size(), 1u);
    EXPECT_TRUE(boxes.told[0].Contains("\\u0430pple.test")) << boxes.told[0];
    EXPECT_FALSE(boxes.told[0].Contains(kLookAlikeUrl));
}

}  // namespace
