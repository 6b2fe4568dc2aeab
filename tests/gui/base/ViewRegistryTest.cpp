/*
 * Checks that views are found by page kind and name together, that a refused registration leaves
 * nothing behind, and that command id ranges lead back to their owners. Factory stands in for the
 * code that builds views: it records each request, then makes a panel whose name tells which
 * factory ran. LogCapture sends the program's log to a file in the test's folder, so a test must
 * create it before the refusal it wants to read.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "basekit/VaeLogger.h"
#include "gui/base/CommandIds.h"
#include "gui/base/ViewRegistry.h"
#include "gui/kit/EditToolBar.h"
#include "gui/kit/ListExport.h"
#include "tests/gui/support/GuiTestKit.h"

namespace {

// The program's log written into the test's folder while it lives.
class LogCapture {
public:
    LogCapture() { EXPECT_TRUE(VaeLogger::Init(guitest::TestHome() + "log", 1024, 10, "tarvine")); }
    ~LogCapture() { VaeLogger::Shutdown(); }
    // Reads the file anew on each call, so a later call also sees lines logged since the last one.
    std::string Text() const {
        std::ifstream in(VaeLogger::GetCurrentFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// A factory that makes a named panel and remembers where it was asked to.
struct Factory {
    wxString made;
    std::vector<ViewPlace> places;
    ViewFactory Make(const wxString& name) {
        // The returned function keeps a pointer to this Factory, which must therefore outlive the
        // last Create that may call it.
        return [this, name](const ViewPlace& place) {
            places.push_back(place);
            // The parent window owns the panel, so the tests do not delete it.
            return MadeView{new wxPanel(place.parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, name)};
        };
    }
};

}  // namespace

TEST(ViewRegistry, GivesEachKindItsOwnViewAndNothingForOtherNames) {
    guitest::TestFrame frame;
    ViewRegistry registry;
    Factory factory;
    // One call registers the view for both kinds through the combined bits; "Events" then gets a
    // separate factory for each of its two kinds.
    ASSERT_TRUE(registry.Register(PAGE_CAPTURE | PAGE_TRACE_FILE, "Packets", factory.Make("packets")));
    ASSERT_TRUE(registry.Register(PAGE_MONITOR, "Events", factory.Make("live events")));
    ASSERT_TRUE(registry.Register(PAGE_TRACE_FILE, "Events", factory.Make("file events")));

    struct Case {
        PageType kind;
        const char* name;
        const char* made;  // null: nobody registered it
    };
    const Case cases[] = {
        {PAGE_CAPTURE, "Packets", "packets"},       {PAGE_TRACE_FILE, "Packets", "packets"},
        {PAGE_MONITOR, "Packets", nullptr},         {PAGE_MONITOR, "Events", "live events"},
        {PAGE_TRACE_FILE, "Events", "file events"}, {PAGE_CAPTURE, "Events", nullptr},
        {PAGE_TRACE_FILE, "packets", nullptr},  // names are exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " on kind " + std::to_string(c.kind));
        EXPECT_EQ(registry.IsRegistered(c.kind, c.name), c.made != nullptr);
        const size_t asked = factory.places.size();
        int page = 7;  // any context: the registry only passes it on
        // The address of a plain int serves as the context; the test compares it and does not
        // follow it, so the cast is enough here.
        const MadeView view =
            registry.Create(c.name, {c.kind, reinterpret_cast<PageContext*>(&page), frame.get()});
        if (!c.made) {
            EXPECT_EQ(view.window, nullptr);
            EXPECT_EQ(factory.places.size(), asked) << "no factory runs for a name nobody registered";
            continue;
        }
        ASSERT_NE(view.window, nullptr);
        EXPECT_EQ(view.window->GetName(), c.made);
        EXPECT_EQ(view.window->GetParent(), frame.get());
        ASSERT_EQ(factory.places.size(), asked + 1);
        EXPECT_EQ(factory.places.back().kind, c.kind);
        EXPECT_EQ(factory.places.back().page, reinterpret_cast<PageContext*>(&page));
    }
}

TEST(ViewRegistry, RefusesASecondViewOfANameWithALogLine) {
    guitest::TestFrame frame;
    LogCapture log;
    ViewRegistry registry;
    Factory first;
    Factory second;
    ASSERT_TRUE(registry.Register(PAGE_TRACE_FILE, "Graphs", first.Make("first")));

    // Also when only one of the kinds asked for is taken: nothing of it is kept.
    EXPECT_FALSE(registry.Register(PAGE_MONITOR | PAGE_TRACE_FILE, "Graphs", second.Make("second")));
    // PAGE_MONITOR was free, yet it stays unregistered: a call is taken for the kinds it names as
    // a whole or not at all.
    EXPECT_FALSE(registry.IsRegistered(PAGE_MONITOR, "Graphs"));
    // The refused call must not replace the earlier factory.
    EXPECT_EQ(registry.Create("Graphs", {PAGE_TRACE_FILE, nullptr, frame.get()}).window->GetName(), "first");
    EXPECT_TRUE(second.places.empty());
    EXPECT_NE(
        log.Text().find("View registry: a view named \"Graphs\" is already registered for the trace-file "
                        "page; the second registration is refused"),
        std::string::npos)
        << log.Text();

    // A registration that names no kind or has no factory is refused too.
    EXPECT_FALSE(registry.Register(0, "Matrix Map", first.Make("none")));
    EXPECT_FALSE(registry.Register(PAGE_MONITOR, "Matrix Map", ViewFactory()));
    EXPECT_FALSE(registry.IsRegistered(PAGE_MONITOR, "Matrix Map"));
    EXPECT_NE(log.Text().find("View registry: the view \"Matrix Map\" names no page kind or no factory"),
              std::string::npos);
}

TEST(CommandIds, OwnersHaveDisjointRanges) {
    // Count closes the loop and is also the answer for an id that no owner has, as the last check
    // shows.
    for (int a = 0; a < static_cast<int>(IdOwner::Count); ++a) {
        const IdOwner owner = static_cast<IdOwner>(a);
        const int first = CommandIdBase(owner);
        const int last = first + kCommandIdRange - 1;
        EXPECT_EQ(CommandIdOwner(first), owner);
        EXPECT_EQ(CommandIdOwner(last), owner);
        EXPECT_TRUE(CommandIdInRange(owner, last));
        // A range runs from first to first + kCommandIdRange - 1, and the next id is already
        // outside it.
        EXPECT_FALSE(CommandIdInRange(owner, last + 1));
        EXPECT_GT(first, wxID_HIGHEST) << "above the toolkit's standard ids";
    }
    // The toolkit's standard ids and the kit's own ids lie outside every range.
    for (int id : {int(wxID_COPY), int(ID_LIST_EXPORT_ALL), int(ID_LIST_EXPORT_SELECTED), int(ID_EDIT_ADD),
                   int(ID_EDIT_SEARCH)}) {
        EXPECT_EQ(CommandIdOwner(id), IdOwner::Count) << id;
    }
}
