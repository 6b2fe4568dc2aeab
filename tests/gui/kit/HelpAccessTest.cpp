#include <gtest/gtest.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>

#include <fstream>
#include <sstream>

#include "basekit/VaeLogger.h"
#include "gui/kit/HelpAccess.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// Every page the program's windows open is in the book, and opens by its name.
TEST(HelpAccess, EveryPageTheProgramOpensIsInTheBook) {
    const char* const pages[] = {
        "qstart_adapter.html", "capture_option.html", "event_about.html", "event_action.html",
        "event_adv.html", "event_pkt.html", "event_stat.html", "statistic_picker.html", "filter_about.html",
        "filter_create.html", "filter_rule_addr.html", "filter_rule_err.html", "filter_rule_len.html",
        "filter_rule_pattern.html", "filter_rule_port.html", "filter_rule_proto.html", "filter_rule_value.html",
        "graph_about.html", "graph_edit.html", "nametbl_about.html", "nametbl_add.html", "proto_about.html",
        "proto_edit.html", "decode_find.html", "option_decode.html", "option_event.html", "option_graph.html",
        "option_language.html", "option_matrix.html", "option_module.html", "option_others.html",
        "option_warning.html",
    };
    wxHtmlHelpController* controller = GetHelpController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(GetHelpController(), controller);  // one controller
    for (const char* page : pages) {
        EXPECT_FALSE(controller->GetHelpData()->FindPageByName(page).empty()) << page;
    }
    CloseHelpController();
}

TEST(HelpAccess, OpensATopicByItsNameInAWindow) {
    ASSERT_TRUE(ShowHelpSection("capture_option.html"));
    wxHtmlHelpFrame* frame = GetHelpController()->GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    wxHtmlWindow* page = GetHelpController()->GetHelpWindow()->GetHtmlWindow();
    ASSERT_TRUE(guitest::PumpUntil([&] { return page->GetOpenedPageTitle() == "Capture options"; }))
        << page->GetOpenedPageTitle();
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("capture_option.html")) << page->GetOpenedPage();
    frame->SetSize(760, 520);
    guitest::Pump(300);
    guitest::SaveScreenshot(frame, "help-capture-options");
    // The next topic opens in the same window.
    ASSERT_TRUE(ShowHelpSection("option_warning.html"));
    EXPECT_TRUE(guitest::PumpUntil([&] { return page->GetOpenedPageTitle() == "Options: Warnings"; }));
    EXPECT_EQ(GetHelpController()->GetFrame(), frame);
    CloseHelpController();
    guitest::Pump();
}

TEST(HelpAccess, AnUnknownPageIsLoggedAndShowsNothing) {
    const std::string logDir = guitest::TestHome() + "log";
    ASSERT_TRUE(VaeLogger::Init(logDir, 1024, 10, "tarvine"));
    EXPECT_FALSE(ShowHelpSection("no_such_topic.html"));
    EXPECT_EQ(GetHelpController()->GetFrame(), nullptr);
    std::ifstream log(VaeLogger::GetCurrentFile());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Help page no_such_topic.html is not in the help book"), std::string::npos)
        << text.str();
    VaeLogger::Shutdown();
    CloseHelpController();
}

}  // namespace
