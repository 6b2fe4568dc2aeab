#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/filesys.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpdlg.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/txtstrm.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "basekit/VaeLogger.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/JobExecutor.h"
#include "gui/kit/ProgressPanel.h"
#include "tests/gui/support/GuiTestKit.h"
#include "tests/gui/support/ScreenSize.h"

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

// The text of a page of the book as a reader sees it: tags dropped, entities of
// the comparison signs undone, white space collapsed.
wxString PageText(wxHtmlHelpController* controller, const wxString& page) {
    const wxString url = controller->GetHelpData()->FindPageByName(page);
    if (url.empty()) {
        return wxString();
    }
    wxFileSystem files;
    std::unique_ptr<wxFSFile> file(files.OpenFile(url));
    if (!file) {
        return wxString();
    }
    wxTextInputStream reader(*file->GetStream(), " \t", wxConvUTF8);
    wxString html;
    while (!file->GetStream()->Eof()) {
        html += reader.ReadLine() + " ";
    }
    wxRegEx("<[^>]*>").ReplaceAll(&html, " ");
    html.Replace("&gt;", ">");
    html.Replace("&lt;", "<");
    html.Replace("&amp;", "&");
    wxRegEx("[ \t\r\n]+").ReplaceAll(&html, " ");
    return html;
}

// The help pages used to be one-line placeholders. Each page names its window's
// own labels (as the window shows them), explains more than a line, and says
// what to do when the window shows nothing.
TEST(HelpAccess, EveryPageExplainsItsWindowWithItsLabels) {
    struct Topic {
        const char* page;
        std::vector<const char*> labels;
    };
    const Topic topics[] = {
        {"index.html", {"Overview", "Packets", "Layered View", "Matrix Map", "Graphs", "Events", "Duration"}},
        {"qstart_adapter.html", {"Local connection adapters", "MAC Address", "IP Address", "Link Speed",
                                 "Link Status", "Max Frame Size", "Capture packets in promiscuous mode",
                                 "Please select an adapter"}},
        {"capture_option.html", {"Buffer Size", "megabytes", "Filter", "Set...", "Remove", "None", "Auto Save",
                                 "Enable", "File Path", "Browse", "File Prefix", "File Count",
                                 "Disable monitor during capture", "Show this dialog when starting capture"}},
        {"decode_find.html", {"Find Packet", "String", "Hex Value", "Find In", "Packet Summary", "Packet Detail",
                              "Packet Bytes", "Encoding", "Case Sensitive", "Find Next", "Cancel"}},
        {"event_about.html", {"Event Manager", "Statistic Events", "Packet Events", "Advanced Events", "Enabled",
                              "Name", "Condition", "Layer", "Severity", "Action", "Global Action", "No Action",
                              "Duplicate", "Import", "Export All", "Export Selected", "Enable All", "Disable All"}},
        {"event_action.html", {"Action Type", "Play Sound", "Execute", "Send Email", "Play", "Command",
                               "Arguments", "Server Information", "SMTP Server", "Account", "Password",
                               "Mail Options", "Sender", "Receiver", "Parameters", "Assign To", "Informational",
                               "Minor", "Major", "Severe"}},
        {"event_adv.html", {"Edit Advanced Event", "General", "Severity", "Action", "Threshold",
                            "No threshold relates to this event", "Reset to Default"}},
        {"event_pkt.html", {"Create Packet Event", "Edit Packet Event", "General", "Name", "Severity", "Belongs to",
                            "Physical Layer", "Net/Transport Layer", "Application Layer", "Action", "Condition",
                            "Copy from filter manager", "Please add rule!"}},
        {"event_stat.html", {"Create Statistic Event", "Edit Statistic Event", "General", "Name", "Severity",
                             "Action", "Statistic", "Per second", "Total", "Threshold", "Exceed", "Not exceed",
                             "Duration", "seconds", "Pick a Statistic", "Please specify a statistic!"}},
        {"statistic_picker.html", {"Pick a Statistic", "Physical Layer", "Net/Transport Layer",
                                   "Application Layer", "Find", "Find Next", "not found in the statistics."}},
        {"filter_about.html", {"Filter Manager", "Name", "Comment", "Add", "Edit", "Duplicate", "Delete", "Import",
                               "Export All", "Export Selected", "*.flt"}},
        {"filter_create.html", {"Add Filter", "Edit Filter", "General", "Name", "Colour", "Comment", "Rule",
                                "Address...", "Port...", "Protocol...", "Pattern...", "Length...", "Error...",
                                "Value...", "And", "Or", "Not", "Toggle Icon", "Toggle Summary",
                                "Please add filter rule!"}},
        {"filter_rule_addr.html", {"Address Rule", "Address type", "Ethernet Address", "IPv4 Address",
                                   "Address 1", "Address 2", "Any address", "Both Directions", "Address 1 to 2",
                                   "Address 2 to 1", "Address format invalid!"}},
        {"filter_rule_port.html", {"Port Rule", "Port 1", "Port 2", "Any port", "Both Directions", "Port 1 to 2",
                                   "Port 2 to 1", "Port format invalid!"}},
        {"filter_rule_proto.html", {"Protocol Rule", "Protocol Type", "Ethernet II", "IPv4", "Value",
                                    "Protocol Name", "Protocol Reference"}},
        {"filter_rule_pattern.html", {"Pattern Rule", "Pattern Type", "Text", "Hexadecimal", "Text Encoding",
                                      "Case Sensitive", "Pattern", "Offset", "Match Starting From",
                                      "Start of Packet", "IP Layer", "Transport Layer", "Application Layer",
                                      "Start Offset", "End Offset"}},
        {"filter_rule_len.html", {"Length Rule", "Minimum Length", "Maximum Length", "Enable", "bytes"}},
        {"filter_rule_err.html", {"Error Rule", "Physical Errors", "CRC", "Runt", "Fragment", "Oversize", "Jabber",
                                  "Alignment", "CV", "Symbol", "Check one error at least!"}},
        {"filter_rule_value.html", {"Value Rule", "Length", "1 Byte", "2 Bytes", "4 Bytes", "8 Bytes", "Signed",
                                    "Offset From", "Offset", "Mask", "Byte Order", "Big Endian", "Little Endian",
                                    "Operator", "Value"}},
        {"graph_about.html", {"Graph Manager", "Enabled", "Name", "Interval", "Duration", "Duplicate",
                              "Enable All", "Disable All", "*.gph", "No Data."}},
        {"graph_edit.html", {"General", "Title", "Interval", "seconds", "Duration", "Minutes", "Hours", "Days",
                             "Statistics", "Add...", "Delete", "Up", "Down", "Pick a Statistic", "Information",
                             "Statistic count", "Start time", "Sample interval"}},
        {"nametbl_about.html", {"Name Table", "Physical Address", "IP Address", "Address", "Name", "Add", "Edit",
                                "Delete", "Import", "Export All", "*.ntab"}},
        {"nametbl_add.html", {"Type", "Physical Address", "IP Address", "Address", "Name", "Colour",
                              "Address format invalid!"}},
        {"proto_about.html", {"Add Application Protocol", "Edit Application Protocol", "Protocol Name",
                              "Max Flows", "Short Description", "Base on Port", "Port", "Transport Protocol",
                              "UDP Only", "TCP Only", "TCP/UDP", "Base on Smelling", "Smell Rule",
                              "Smell the first", "packets in a flow", "Copy From Filter...", "Save To Filter..."}},
        {"proto_edit.html", {"Application Protocol Manager", "Enabled", "Name", "Description", "Recognition",
                             "Max Flows", "Enable All", "Disable All", "Move Up", "Move Down", "Reset"}},
        {"option_decode.html", {"Decode", "Packet List Columns", "Up", "Down", "Default", "Protocol Colours",
                                "Add...", "Edit...", "Delete", "Protocol Name", "Foreground Colour",
                                "Background Colour"}},
        {"option_event.html", {"Global Actions", "Add...", "Edit...", "Delete", "Test...", "Other Options",
                               "The max number of actions in the pending queue",
                               "The max number of events in memory", "When the number of events reaches the limit",
                               "Discard the new event", "Overwrite the oldest event",
                               "The interval between two same packet events(sec)",
                               "Disable event action during opening trace file"}},
        {"option_graph.html", {"Colour Settings", "Title Colour", "Background Colour", "Border Colour",
                               "Stripe Colour", "Text Colour", "Other Options", "Show Legend", "Display Full Name",
                               "Click Here", "Reset to Default"}},
        {"option_language.html", {"Please select a language", "Default system language"}},
        {"option_matrix.html", {"Colour Settings", "Ellipse Track", "Background", "Normal Line", "Active Line",
                                "Moving Line", "Docking Sign", "Host Node", "Host Name", "Other Options",
                                "Node Ranking", "Lowest", "Highest", "Node Statistic", "Total Packets",
                                "Total Bytes", "Reset to Default"}},
        {"option_module.html", {"Analysis Modules", "Application Layer", "Click Here", "Network Layer", "Overview",
                                "ICMP Analysis", "IP Checksum", "UDP/TCP Checksum", "IP Hosts", "IP Matrix",
                                "Max Count", "Pysical Layer", "ARP Analysis", "MAC Hosts", "MAC Matrix", "VLAN",
                                "Reset to Default"}},
        {"option_others.html", {"Number of files open concurrently", "Interface font",
                                "Try to resolve address by name-table and the analyzed result of DNS module",
                                "Always maximize windows when launched", "Reset to Default"}},
        {"option_warning.html", {"Warn me when", "Enable All", "Disable All"}},
    };
    wxHtmlHelpController* controller = GetHelpController();
    ASSERT_NE(controller, nullptr);
    for (const Topic& topic : topics) {
        SCOPED_TRACE(topic.page);
        const wxString text = PageText(controller, topic.page);
        ASSERT_FALSE(text.empty());
        EXPECT_GT(text.length(), 600u) << text;
        for (const char* label : topic.labels) {
            EXPECT_TRUE(text.Contains(label)) << "no \"" << label << "\" in: " << text;
        }
        // What to do when the window shows nothing (or does nothing).
        EXPECT_TRUE(text.Contains("When ")) << text;
    }
    CloseHelpController();
}

TEST(HelpAccess, OpensATopicByItsNameInAWindow) {
    ASSERT_TRUE(ShowHelpSection(nullptr, "capture_option.html"));
    wxHtmlHelpFrame* frame = GetHelpController()->GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(guitest::PumpUntil([&] { return frame->IsShownOnScreen(); }));
    wxHtmlWindow* page = GetHelpController()->GetHelpWindow()->GetHtmlWindow();
    ASSERT_TRUE(guitest::PumpUntil([&] { return page->GetOpenedPageTitle() == "Capture options"; }))
        << page->GetOpenedPageTitle();
    EXPECT_TRUE(page->GetOpenedPage().EndsWith("capture_option.html")) << page->GetOpenedPage();
    frame->SetSize(760, 520);
    guitest::Settle();
    guitest::SaveScreenshot(frame, "help-capture-options");
    // The next topic opens in the same window.
    ASSERT_TRUE(ShowHelpSection(nullptr, "option_warning.html"));
    EXPECT_TRUE(guitest::PumpUntil([&] { return page->GetOpenedPageTitle() == "Options: Warnings"; }));
    EXPECT_EQ(GetHelpController()->GetFrame(), frame);
    CloseHelpController();
    guitest::Settle();
}

TEST(HelpAccess, AnUnknownPageIsLoggedAndShowsNothing) {
    const std::string logDir = guitest::TestHome() + "log";
    ASSERT_TRUE(VaeLogger::Init(logDir, 1024, 10, "tarvine"));
    EXPECT_FALSE(ShowHelpSection(nullptr, "no_such_topic.html"));
    EXPECT_EQ(GetHelpController()->GetFrame(), nullptr);
    std::ifstream log(VaeLogger::GetCurrentFile());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Help page no_such_topic.html is not in the help book"), std::string::npos)
        << text.str();
    VaeLogger::Shutdown();
    CloseHelpController();
}

wxRect WorkArea() {
    return wxDisplay(0u).GetClientArea();
}

// A person opens the help from a modal dialog and reads it beside the dialog: the
// help window neither blocks the dialog (a modal help or an input grab would) nor
// is blocked by it, and the Help button returns at once. Real clicks and keys.
TEST(HelpAccess, TheDialogThatOpenedTheHelpStillTakesClicksAndKeys) {
    guitest::TestFrame owner(wxSize(500, 400), "owner");
    wxDialog dialog(owner.get(), wxID_ANY, "Asks", wxPoint(20, 20), wxSize(360, 200));
    auto* text = new wxTextCtrl(&dialog, wxID_ANY);
    auto* count = new wxButton(&dialog, wxID_ANY, "Count");
    auto* help = new wxButton(&dialog, wxID_HELP, "Help");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxEXPAND | wxALL, 8);
    sizer->Add(count, 0, wxALL, 8);
    sizer->Add(help, 0, wxALL, 8);
    dialog.SetSizer(sizer);
    dialog.Layout();
    int counted = 0;
    int helpClicks = 0;
    bool helpReturned = false;
    count->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++counted; });
    help->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        ShowHelpSection(&dialog, "capture_option.html");
        helpReturned = true;
    });
    std::vector<wxString> otherModals;
    bool helpShown = false;
    bool helpBesideDialog = false;
    wxRect placed;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (&shown != &dialog) {
            // A modal help window: noted and closed, so that the test goes on.
            otherModals.push_back(shown.GetTitle());
            shown.EndModal(wxID_CANCEL);
            return;
        }
        // A viewer that blocks in a loop of its own until it closes is closed
        // after a while, so that the test fails instead of waiting for ever.
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (wxHtmlHelpFrame* viewer = GetHelpController()->GetFrame(); viewer != nullptr && !helpReturned) {
                viewer->Close(true);
            }
        });
        guard.StartOnce(8000);
        // A window manager places a dialog over its parent, whatever position it
        // asked for: moved once shown, it is at the screen's top left, with room
        // for the help on its right.
        guitest::WaitUntilPlaced(&shown);
        shown.Move(WorkArea().GetPosition() + wxPoint(20, 20));
        guitest::WaitUntilPlaced(&shown);
        guitest::Click(help);
        guitest::PumpUntil([&] { return helpReturned; });
        wxHtmlHelpController* controller = GetHelpController();
        helpShown = guitest::PumpUntil([&] {
            wxWindow* viewer = controller->GetFrame() != nullptr ? static_cast<wxWindow*>(controller->GetFrame())
                                                                 : static_cast<wxWindow*>(controller->GetDialog());
            return viewer != nullptr && viewer->IsShownOnScreen();
        });
        guitest::Settle();
        if (wxWindow* viewer = controller->GetFrame()) {
            // Beside the dialog, not over it: the screen has room on its right.
            helpBesideDialog = !viewer->GetScreenRect().Intersects(dialog.GetScreenRect());
            placed = viewer->GetScreenRect();
            guitest::SaveScreenshot(viewer, "help-beside-its-dialog");
            // The whole screen: the help beside the dialog it explains.
            guitest::SaveScreen("help-beside-its-dialog-screen");
        }
        // The help window takes a click beside the modal dialog ...
        if (wxHtmlHelpFrame* viewer = controller->GetFrame(); viewer != nullptr && helpReturned) {
            wxWindow* page = controller->GetHelpWindow()->GetHtmlWindow();
            page->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
                ++helpClicks;
                event.Skip();
            });
            guitest::Click(page, wxPoint(page->GetClientSize().x - 20, page->GetClientSize().y - 20));
            guitest::PumpUntil([&] { return helpClicks > 0; });
        }
        // ... and the dialog still takes a click ...
        guitest::Click(count);
        guitest::PumpUntil([&] { return counted > 0; });
        // ... and keys typed into its field.
        guitest::Click(text);
        wxUIActionSimulator keys;
        keys.Text("abc");
        guitest::PumpUntil([&] { return text->GetValue() == "abc"; });
        shown.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(helpBesideDialog) << "the help covers the dialog it explains: " << placed.x << "," << placed.y
                                  << " " << placed.width << "x" << placed.height;
    EXPECT_TRUE(helpReturned) << "the Help button did not return while the help was open";
    EXPECT_TRUE(otherModals.empty()) << "the help opened as a modal window: " << otherModals.front();
    EXPECT_EQ(helpClicks, 1) << "the help window took no click while the dialog was up";
    EXPECT_EQ(counted, 1) << "a click on the dialog was lost while the help was open";
    EXPECT_EQ(text->GetValue(), "abc") << "keys typed into the dialog were lost while the help was open";
    // The help window itself stays usable beside the dialog after it closed.
    if (wxHtmlHelpFrame* viewer = GetHelpController()->GetFrame()) {
        EXPECT_TRUE(viewer->IsEnabled());
    }
    CloseHelpController();
    guitest::Settle();
}

// A dialog as the program's are: a field above the button row OK, Cancel, Help at
// its bottom right; at a given place and outer size.
class AskingDialog : public wxDialog {
public:
    AskingDialog(wxWindow* parent, const wxRect& at, const wxString& title = "Asks")
        : wxDialog(parent, wxID_ANY, title, at.GetPosition(), at.GetSize()) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxTextCtrl(this, wxID_ANY), 1, wxEXPAND | wxALL, 8);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddStretchSpacer();
        for (const int id : {wxID_OK, wxID_CANCEL, wxID_HELP}) {
            row->Add(new wxButton(this, id), 0, wxALL, 6);
        }
        sizer->Add(row, 0, wxEXPAND);
        SetSizer(sizer);
        Layout();
    }
    std::vector<wxRect> Buttons() const {
        std::vector<wxRect> rects;
        for (const int id : {wxID_OK, wxID_CANCEL, wxID_HELP}) {
            rects.push_back(FindWindow(id)->GetScreenRect());
        }
        return rects;
    }
};

// Opens the help on page for from and waits until the window manager placed it;
// null when it does not show.
wxHtmlHelpFrame* OpenHelpFor(wxWindow* from, const char* page = "capture_option.html") {
    if (!ShowHelpSection(from, page)) {
        return nullptr;
    }
    wxHtmlHelpFrame* viewer = GetHelpController()->GetFrame();
    if (viewer == nullptr || !guitest::PumpUntil([&] { return viewer->IsShownOnScreen(); })) {
        return nullptr;
    }
    guitest::WaitUntilPlaced(viewer);
    return viewer;
}

bool HelpGone() {
    return guitest::PumpUntil([] { return GetHelpController()->GetFrame() == nullptr; });
}

// Help opened from a modal dialog used to stay until that dialog closed (and with
// a dialog modal over another, until both had): the toolkit ignored the window
// manager's close of any window but a dialog while one was modal.
TEST(HelpAccess, HelpClosesByTheWindowManagerWhileItsModalDialogIsUp) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager to close windows";
    }
    guitest::TestFrame owner(wxSize(500, 400), "owner");
    AskingDialog outer(owner.get(), wxRect(40, 60, 420, 300), "Edit Filter");
    bool byTitleBar = false;
    bool byKeys = false;
    bool innerAnswered = false;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (&shown == &outer) {
            if (wxHtmlHelpFrame* viewer = OpenHelpFor(&outer)) {
                guitest::SaveScreen("help_closed_by_title_bar_before");
                guitest::ClickTitleBarClose(viewer);
                byTitleBar = HelpGone();
            }
            AskingDialog inner(&outer, wxRect(120, 120, 380, 260), "Port Rule");
            inner.ShowModal();
            shown.EndModal(wxID_OK);
            return;
        }
        // A dialog modal over another: the window manager's close key on the help.
        innerAnswered = true;
        if (wxHtmlHelpFrame* viewer = OpenHelpFor(&shown, "filter_rule_port.html")) {
            wxWindow* page = GetHelpController()->GetHelpWindow()->GetHtmlWindow();
            guitest::Click(page, wxPoint(page->GetClientSize().x / 2, page->GetClientSize().y / 2));
            guitest::Settle();
            wxUIActionSimulator keys;
            keys.KeyDown(WXK_F4, wxMOD_ALT);
            keys.KeyUp(WXK_F4, wxMOD_ALT);
            byKeys = HelpGone();
            if (!byKeys) {
                viewer->Close(true);
            }
        }
        EXPECT_TRUE(shown.IsModal()) << "the dialog closed with its help";
        shown.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(outer.ShowModal(), wxID_OK);
    EXPECT_TRUE(innerAnswered);
    EXPECT_TRUE(byTitleBar) << "the help's title-bar close did nothing while its dialog was modal";
    EXPECT_TRUE(byKeys) << "the window manager's close did nothing while two dialogs were modal";
    CloseHelpController();
    guitest::Settle();
}

// Every job with a progress box used to disable the help viewer until it ended:
// the help now takes clicks and closes while the box runs.
TEST(HelpAccess, HelpStaysUsableWhileAProgressBoxRuns) {
    guitest::TestFrame owner(wxSize(400, 300), "owner");
    // The job runs until the checks below are done.
    struct Waiting : Runable {
        guitest::Gate release;
        void RunWithProgress(ProgressCallback callback, void* context) override {
            callback(context, 10);
            release.Wait("the checks on the help");
        }
    } job;
    wxHtmlHelpFrame* viewer = OpenHelpFor(owner.get());
    ASSERT_NE(viewer, nullptr);
    bool boxShown = false;
    bool enabled = false;
    int clicks = 0;
    bool closed = false;
    wxTheApp->CallAfter([&] {
        boxShown = guitest::PumpUntil([] {
            for (wxWindow* top : wxTopLevelWindows) {
                if (dynamic_cast<ProgressPanel*>(top) != nullptr && top->IsShownOnScreen()) {
                    return true;
                }
            }
            return false;
        });
        guitest::Settle();
        guitest::SaveScreen("help_during_a_progress_box");
        enabled = viewer->IsEnabled();
        wxWindow* page = GetHelpController()->GetHelpWindow()->GetHtmlWindow();
        page->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
            ++clicks;
            event.Skip();
        });
        guitest::Click(page, wxPoint(page->GetClientSize().x / 2, page->GetClientSize().y - 20));
        guitest::PumpUntil([&] { return clicks > 0; });
        if (guitest::WindowManagerRuns()) {
            guitest::ClickTitleBarClose(viewer);
            closed = HelpGone();
        }
        job.release.Open();
    });
    JobExecutor executor(&job, "Loading", "Loading the file, please wait or press [Cancel].");
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(enabled) << "the progress box disabled the help";
    EXPECT_EQ(clicks, 1) << "the help took no click while the progress box ran";
    if (guitest::WindowManagerRuns()) {
        EXPECT_TRUE(closed) << "the help did not close while the progress box ran";
    }
    CloseHelpController();
    guitest::Settle();
}

// Where the help goes, as geometry: on screens of 1280x800 and 1600x1000, for the
// shapes of the program's dialogs, it is whole inside the work area, clear of the
// dialog's buttons, readable, and beside the dialog where there is room.
TEST(HelpAccess, PlacedWholeOnTheScreenReadableAndClearOfTheButtons) {
    struct Case {
        const char* what;
        wxRect area;
        wxRect owner;
        bool beside;  // no overlap with the dialog at all
    } const cases[] = {
        {"small dialog at the left", {0, 0, 1280, 800}, {40, 100, 420, 320}, true},
        {"adapter dialog, centred", {0, 0, 1280, 800}, {330, 180, 620, 440}, false},
        {"adapter dialog, centred, wide screen", {0, 0, 1600, 1000}, {490, 280, 620, 440}, true},
        {"capture options, centred", {0, 0, 1280, 800}, {300, 120, 680, 560}, false},
        {"statistic event, almost the screen", {0, 0, 1280, 800}, {140, 40, 1000, 720}, false},
        {"port rule over edit filter, low", {0, 0, 1280, 800}, {420, 321, 440, 300}, false},
        {"options, centred", {0, 0, 1600, 1000}, {300, 130, 1000, 740}, false},
        {"below a panel", {0, 30, 1280, 770}, {200, 40, 880, 740}, false},
        {"the whole screen", {0, 0, 1280, 800}, {0, 0, 1280, 800}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The button row at the dialog's bottom right, as the program's dialogs have.
        std::vector<wxRect> buttons;
        for (int i = 0; i < 3; ++i) {
            buttons.emplace_back(c.owner.GetRight() - 8 - (3 - i) * 90, c.owner.GetBottom() - 40, 84, 30);
        }
        const wxRect placed = PlaceHelpViewer(c.area, c.owner, buttons);
        EXPECT_TRUE(c.area.Contains(placed)) << placed.x << "," << placed.y << " " << placed.width << "x"
                                             << placed.height;
        for (const wxRect& button : buttons) {
            EXPECT_FALSE(placed.Intersects(button)) << "over a button at " << button.x << "," << button.y;
        }
        EXPECT_GE(placed.width, kHelpReadableSize.x);
        EXPECT_GE(placed.height, kHelpReadableSize.y);
        if (c.beside) {
            EXPECT_FALSE(placed.Intersects(c.owner)) << "not beside: " << placed.x << "," << placed.y;
        }
    }
    // Nothing fits clear of a button row across the whole screen: the help covers
    // the least of it, still whole on the screen.
    const wxRect area(0, 0, 1280, 800);
    const wxRect placed = PlaceHelpViewer(area, area, {wxRect(0, 0, 1280, 800)});
    EXPECT_TRUE(area.Contains(placed));
}

// The help of a real dialog, framed by a window manager: whole on the screen (the
// frame the manager adds included), clear of the dialog's buttons, and its page
// wide enough to read; F1's contents keep clear of the main window's menu and
// tool bar.
TEST(HelpAccess, HelpOnScreenIsWholeReadableAndClearOfItsDialogsButtons) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager runs";
    }
    const wxRect area = WorkArea();
    guitest::TestFrame owner(wxSize(400, 300), "owner");
    struct Case {
        const char* name;
        wxRect at;
    } const cases[] = {
        {"room_beside", {area.x + 20, area.y + 80, 420, 320}},
        {"no_room_beside", {area.x + 120, area.y + 40, area.width - 240, area.height - 100}},
        {"low_on_the_screen", {area.x + area.width / 2 - 220, area.GetBottom() - 330, 440, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AskingDialog dialog(owner.get(), c.at);
        wxRect placed;
        wxRect pane;
        std::vector<wxRect> buttons;
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            guitest::WaitUntilPlaced(&shown);
            buttons = dialog.Buttons();
            if (wxHtmlHelpFrame* viewer = OpenHelpFor(&shown)) {
                placed = viewer->GetScreenRect();
                pane = GetHelpController()->GetHelpWindow()->GetHtmlWindow()->GetScreenRect();
                guitest::SaveScreen(std::string("help_placed_") + c.name);
            }
            CloseHelpController();
            guitest::Settle();
            shown.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        ASSERT_FALSE(placed.IsEmpty()) << "no help shown";
        EXPECT_TRUE(area.Contains(placed)) << "off the screen: " << placed.x << "," << placed.y << " "
                                           << placed.width << "x" << placed.height;
        for (const wxRect& button : buttons) {
            EXPECT_FALSE(placed.Intersects(button)) << "over a button at " << button.x << "," << button.y;
        }
        EXPECT_GE(pane.width, kHelpReadableSize.x - 80) << "the page is too narrow to read";
    }

    // F1 in a main window that fills the screen.
    guitest::TestFrame main(area.GetSize(), "main");
    main->SetPosition(area.GetPosition());
    auto* menus = new wxMenuBar();
    menus->Append(new wxMenu(), "&File");
    main->SetMenuBar(menus);
    main->CreateToolBar()->Realize();
    main->SetSize(area);
    guitest::WaitUntilPlaced(main.get());
    ASSERT_TRUE(ShowHelpContents(main.get()));
    wxHtmlHelpFrame* viewer = GetHelpController()->GetFrame();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(guitest::PumpUntil([&] { return viewer->IsShownOnScreen(); }));
    guitest::WaitUntilPlaced(viewer);
    guitest::SaveScreen("help_contents_over_the_main_window");
    const wxRect placed = viewer->GetScreenRect();
    const int clientTop = main->ClientToScreen(wxPoint(0, 0)).y;
    EXPECT_TRUE(area.Contains(placed));
    EXPECT_GE(placed.y, clientTop) << "the help covers the main window's menu or tool bar";
    // The contents beside a page still wide enough to read.
    EXPECT_TRUE(GetHelpController()->GetHelpWindow()->GetSplitterWindow()->IsSplit());
    EXPECT_GE(GetHelpController()->GetHelpWindow()->GetHtmlWindow()->GetSize().x, kHelpReadableSize.x - 80);
    CloseHelpController();
    guitest::Settle();
}

// Esc used to do nothing in the help: only its title bar's button and the window
// manager's close key closed it. Esc in the help closes the help alone, while the
// dialog it explains is modal too.
TEST(HelpAccess, EscClosesTheHelpAndLeavesItsDialogOpen) {
    guitest::TestFrame owner(wxSize(500, 400), "owner");
    AskingDialog dialog(owner.get(), wxRect(40, 60, 420, 300), "Edit Filter");
    bool opened = false;
    bool closed = false;
    bool dialogStayed = false;
    guitest::ModalAnswer answer([&](wxDialog& shown) {
        if (wxHtmlHelpFrame* viewer = OpenHelpFor(&shown)) {
            opened = true;
            wxWindow* page = GetHelpController()->GetHelpWindow()->GetHtmlWindow();
            guitest::Click(page, wxPoint(page->GetClientSize().x / 2, page->GetClientSize().y / 2));
            guitest::PumpUntil([&] { return viewer->IsActive(); });
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
            closed = HelpGone();
            if (!closed) {
                viewer->Close(true);
            }
        }
        dialogStayed = shown.IsModal();
        if (dialogStayed) {
            shown.EndModal(wxID_OK);
        }
    });
    dialog.ShowModal();
    ASSERT_TRUE(opened) << "no help shown";
    EXPECT_TRUE(closed) << "Esc left the help open";
    EXPECT_TRUE(dialogStayed) << "Esc in the help closed the dialog";
    CloseHelpController();
    guitest::Settle();
}

// Help opened from Create Statistic Event moved the dialog 150 pixels aside to make
// room and left it there once it closed. However the help closes (Esc, the title
// bar's button, the controller closed at exit), the dialog stands again where it
// stood, as the X server holds it.
TEST(HelpAccess, HelpPutsTheDialogItMovedBackWhenItCloses) {
    if (!guitest::WindowManagerRuns()) {
        GTEST_SKIP() << "no window manager places windows";
    }
    const wxRect area = WorkArea();
    guitest::TestFrame owner(wxSize(400, 300), "owner");
    // Centred with less than a readable help's width on either side: the help
    // moves it aside.
    const wxSize size(area.width - 2 * (kHelpReadableSize.x - 140), 400);
    const wxRect at(area.x + (area.width - size.x) / 2, area.y + 100, size.x, size.y);
    enum Closing { byEsc, byTitleBar, byExit };
    struct Case {
        const char* name;
        Closing closing;
    } const cases[] = {{"Esc", byEsc}, {"title bar", byTitleBar}, {"exit", byExit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AskingDialog dialog(owner.get(), at);
        wxPoint before;
        wxPoint aside;
        wxPoint after;
        bool closed = false;
        guitest::ModalAnswer answer([&](wxDialog& shown) {
            // Where the window manager put it as the server holds it: on a loaded
            // machine a window just mapped still read 0,0 there and in the toolkit
            // (and stayed there once), and one just moved read where it stood
            // before. Asked again for its place once shown, the manager puts it
            // there; the help's move lands some time later.
            guitest::WaitUntilPlaced(&shown);
            guitest::WaitUntilServerHasItsPlace(&shown);
            if (guitest::FramedScreenRect(&shown).GetPosition() != at.GetPosition()) {
                shown.Move(at.GetPosition());
            }
            guitest::PumpUntil(
                [&] { return guitest::FramedScreenRect(&shown).GetPosition() == at.GetPosition(); });
            before = guitest::FramedScreenRect(&shown).GetPosition();
            wxHtmlHelpFrame* viewer = OpenHelpFor(&shown);
            if (viewer != nullptr) {
                guitest::WaitUntilPlaced(&shown);
                guitest::WaitUntilServerHasItsPlace(&shown);
                guitest::PumpUntil([&] { return guitest::FramedScreenRect(&shown).GetPosition() != before; });
                aside = guitest::FramedScreenRect(&shown).GetPosition();
                if (c.closing == byEsc) {
                    wxWindow* page = GetHelpController()->GetHelpWindow()->GetHtmlWindow();
                    guitest::Click(page, wxPoint(page->GetClientSize().x / 2, page->GetClientSize().y / 2));
                    guitest::PumpUntil([&] { return viewer->IsActive(); });
                    wxUIActionSimulator().Char(WXK_ESCAPE);
                } else if (c.closing == byTitleBar) {
                    guitest::ClickTitleBarClose(viewer);
                } else {
                    CloseHelpController();
                }
                closed = HelpGone();
                guitest::PumpUntil([&] { return guitest::FramedScreenRect(&shown).GetPosition() == before; });
                after = guitest::FramedScreenRect(&shown).GetPosition();
            }
            CloseHelpController();
            guitest::Settle();
            shown.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        ASSERT_TRUE(closed) << "the help did not close";
        EXPECT_NE(aside, before) << "the help did not move the dialog: the case shows nothing";
        EXPECT_EQ(after, before) << "moved from " << before.x << "," << before.y << " to " << aside.x << ","
                                 << aside.y << ", left at " << after.x << "," << after.y;
    }
}

}  // namespace
