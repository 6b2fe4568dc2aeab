/*
 * Builds one page of each kind without an engine and compares its tabs, position by position, with
 * PageNavigationItems and the ViewRegistry. CheckPage does this for both tests and leaves the
 * verdict on a registered view to IsRegisteredView. The registry is a single shared instance that
 * the view folders have filled before the tests run. The second test registers the packet views
 * again, reads the refusal from the log file and then checks the pages once more.
 */
#include <gtest/gtest.h>
#include <wx/intl.h>

#include <fstream>
#include <sstream>
#include <string>

#include "basekit/VaeLogger.h"
#include "gui/base/CapturePageContext.h"
#include "gui/base/MonitorPageContext.h"
#include "gui/base/PlaceholderView.h"
#include "gui/base/TracePageContext.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/kit/Notebook.h"
#include "gui/overview/OverviewPanel.h"
#include "gui/packet/PacketPanel.h"
#include "gui/shell/CapturePanel.h"
#include "gui/shell/CaptureStatusPnl.h"
#include "gui/shell/MonitorPanel.h"
#include "gui/shell/TraceFilePanel.h"
#include "tests/gui/support/GuiTestKit.h"

// The pages as the program builds them from its view registry: every navigation
// item of a page kind is a tab of that page, the registered view where a folder
// registered one, the placeholder where none did.
namespace {

// A registered name is made of its folder's view, never the placeholder; the
// packet pane and the capture status view are checked by class.
bool IsRegisteredView(const wxString& name, wxWindow* view) {
    if (name == "Packets") {
        return dynamic_cast<PacketPanel*>(view) != nullptr;
    }
    if (name == "Overview") {
        return dynamic_cast<OverviewPanel*>(view) != nullptr;
    }
    if (name == "Capture Status") {
        return dynamic_cast<CaptureStatusPnl*>(view) != nullptr;
    }
    // Other names only need some view that is not the placeholder. The null test is needed because
    // the cast of a null pointer is null as well and would pass.
    return view != nullptr && dynamic_cast<PlaceholderView*>(view) == nullptr;
}

// Context and Panel must be the pair that belongs to kind. A failed ASSERT leaves only this
// function, so the caller still checks its remaining pages.
template <class Context, class Panel>
void CheckPage(PageType kind, const wxString& name) {
    SCOPED_TRACE(name.ToStdString());
    // Declared before the frame so that it is destroyed after it: the panel keeps using the
    // context until the frame is gone.
    Context context(name, kind, nullptr, nullptr);
    guitest::TestFrame frame(wxSize(900, 560), "page");
    auto* panel = new Panel(frame.get(), &context);
    context.SetNavigatable(panel);
    Notebook* book = panel->GetNotebook();

    const auto items = PageNavigationItems(kind);
    // Without this, a kind with no items and a book with no tabs would pass unchecked. The equal
    // counts also keep every index below in range.
    ASSERT_FALSE(items.empty());
    ASSERT_EQ(book->GetPageCount(), static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const wxString item = items[i].name;
        SCOPED_TRACE(item.ToStdString());
        wxWindow* view = book->GetPage(static_cast<int>(i));
        // The tab shows the translated name, while FindIndex below is given the untranslated one.
        EXPECT_EQ(book->GetPageText(static_cast<int>(i)), wxGetTranslation(item));
        EXPECT_EQ(panel->FindIndex(item), static_cast<int>(i)) << "navigation finds it by its name";
        // The answer depends on the kind as well as the name: "Packets" is registered for the
        // capture and trace pages but not for the monitor.
        if (ViewRegistry::Instance().IsRegistered(kind, item)) {
            EXPECT_TRUE(IsRegisteredView(item, view));
        } else {
            auto* placeholder = dynamic_cast<PlaceholderView*>(view);
            ASSERT_NE(placeholder, nullptr);
            EXPECT_EQ(placeholder->GetTitle(), wxGetTranslation(item));
        }
    }
}

}  // namespace

TEST(PageViews, EachNavigationItemGetsItsRegisteredViewOrThePlaceholder) {
    // What the view folders registered at start-up.
    EXPECT_TRUE(ViewRegistry::Instance().IsRegistered(PAGE_CAPTURE, "Packets"));
    EXPECT_TRUE(ViewRegistry::Instance().IsRegistered(PAGE_TRACE_FILE, "Packets"));
    EXPECT_TRUE(ViewRegistry::Instance().IsRegistered(PAGE_CAPTURE, "Capture Status"));
    EXPECT_FALSE(ViewRegistry::Instance().IsRegistered(PAGE_MONITOR, "Packets"));

    CheckPage<MonitorPageContext, MonitorPanel>(PAGE_MONITOR, "::monitor");
    CheckPage<CapturePageContext, CapturePanel>(PAGE_CAPTURE, "::capture");
    CheckPage<TracePageContext, TraceFilePanel>(PAGE_TRACE_FILE, "/tmp/a.pcap");
}

TEST(PageViews, AFolderRegisteringTwiceIsRefusedAndTheFirstViewsStay) {
    // The logger has to be running before the repeated registration, whose message is the evidence
    // looked for below.
    ASSERT_TRUE(VaeLogger::Init(guitest::TestHome() + "log", 1024, 10, "tarvine"));
    RegisterPacketViews(ViewRegistry::Instance());
    std::ifstream in(VaeLogger::GetCurrentFile());
    std::stringstream log;
    log << in.rdbuf();
    VaeLogger::Shutdown();
    // Only the capture page's refusal is looked for in the log; the trace page is covered by its
    // CheckPage call.
    EXPECT_NE(
        log.str().find("View registry: a view named \"Packets\" is already registered for the capture page"),
        std::string::npos)
        << log.str();

    CheckPage<CapturePageContext, CapturePanel>(PAGE_CAPTURE, "::capture");
    CheckPage<TracePageContext, TraceFilePanel>(PAGE_TRACE_FILE, "/tmp/a.pcap");
}
