/*
 * Pins down how a configuration component keeps a matrix of display components for each page kind:
 * what it returns before anything is set, who owns the objects, and what survives saving and
 * loading. Matrices hold raw pointers, so the tests flatten them to text with one helper and
 * compare strings, and compare addresses where ownership matters. Tests that touch files write
 * into a temporary folder, often from an edited copy of the golden file, then load with a fresh
 * component. A load that fails must leave the earlier arrangement in place.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "probecore/config/ComponentConfigLocal.h"
#include "probecore/include/ComponentDataGraph.h"
#include "probecore/include/ComponentDataTopHost.h"

using namespace configtest;

namespace {

// One text per component: "type", "type list" for a top-hosts list, "type:name:style"
// for a graph, with "-" appended for a hidden one; rows separated by "|".
std::string DescribeMatrix(const ComponentMatrix& matrix) {
    std::string text;
    for (const auto& row : matrix) {
        // Tests the text so far, not the row number: an empty row at the front leaves no trace,
        // while a later one still adds its separator.
        if (!text.empty()) {
            text += " | ";
        }
        for (size_t i = 0; i < row.size(); ++i) {
            const ComponentData* component = row[i];
            text += (i > 0 ? " " : "") + std::to_string(component->GetType());
            // The casts pick the extra settings by the object's real class, so a component rebuilt
            // as the plain base class shows up as a missing "L" or ":name:style".
            if (auto* top = dynamic_cast<const ComponentDataTopHost*>(component)) {
                text += top->m_showList ? "L" : "";
            }
            if (auto* graph = dynamic_cast<const ComponentDataGraph*>(component)) {
                text += ":" + wxString(graph->m_graphName).utf8_string() + ":" +
                        std::to_string(graph->m_showType);
            }
            text += component->IsShown() ? "" : "-";
        }
    }
    return text;
}

// Deep copy through Clone(), keeping rows and order. The result shares no object with its source,
// so it can be handed to SetComponents while the source keeps its own.
ComponentMatrix CloneMatrix(const ComponentMatrix& matrix) {
    ComponentMatrix copy;
    for (const auto& row : matrix) {
        copy.emplace_back();
        for (const ComponentData* component : row) {
            copy.back().push_back(component->Clone());
        }
    }
    return copy;
}

// Reads as three rows: types 0 and 8, types 6 and 5, then type 2 beside a graph (type 9) of style
// 2.
const char kMonitorDefault[] = "0 8 | 6 5 | 2 9:Packet Size Distribution:2";
const char kTraceDefault[] = "8 | 6 5 | 9:Current Utilization:0 9:Packet Size Distribution:2";

}  // namespace

TEST(ComponentConfigLocalTest, DefaultsPerPageKind) {
    ComponentConfigLocal config;
    EXPECT_EQ(DescribeMatrix(config.GetComponents(1)), kMonitorDefault);
    EXPECT_EQ(DescribeMatrix(config.GetComponents(4)), kTraceDefault);
    // Kinds 4 and 7 get the same default, while kind 2 has an empty one.
    EXPECT_EQ(DescribeMatrix(config.GetComponents(7)), kTraceDefault);
    EXPECT_TRUE(config.GetComponents(2).empty());
    // Compares addresses: until an arrangement is set, the default matrix itself is returned, not
    // a copy.
    EXPECT_EQ(&config.GetComponents(1), &config.GetDefaultComponents(1));
    EXPECT_FALSE(config.IsNeedSave());
}

TEST(ComponentConfigLocalTest, SavesTheGoldenFile) {
    TempDir dir;
    ComponentConfigLocal config;
    // Cloned because SetComponents takes over the objects of a kind it accepts, and the defaults
    // must keep theirs.
    config.SetComponents(1, CloneMatrix(config.GetDefaultComponents(1)));
    config.SetComponents(4, CloneMatrix(config.GetDefaultComponents(4)));
    ASSERT_TRUE(config.Save(dir.Path() + "component.xml"));
    EXPECT_EQ(ReadFile(dir.Path() + "component.xml"), ReadFile(FixturePath("component-golden.xml")));
    EXPECT_FALSE(config.IsNeedSave());
}

TEST(ComponentConfigLocalTest, RoundTripKeepsEachKindsSettings) {
    TempDir dir;
    ComponentConfigLocal saved;
    // These objects are never deleted here, since they pass to the component with SetComponents
    // below.
    auto* hidden = new ComponentData(COMPONENT_PACKET_TREND);
    hidden->Show(false);
    auto* list = new ComponentDataTopHost(COMPONENT_TOP_IP_HOSTS);
    list->m_showList = true;
    // The name mixes non-ASCII letters with characters XML must escape, so both the encoding and
    // the escaping have to survive the round trip.
    saved.SetComponents(1, {{hidden, list}, {new ComponentDataGraph(L"Größe & <Bytes>", 1)}});
    saved.SetComponents(4, {});
    ASSERT_TRUE(saved.Save(dir.Path() + "component.xml"));

    ComponentConfigLocal loaded;
    ASSERT_TRUE(loaded.Load(dir.Path() + "component.xml"));
    // "1-" is the hidden packet trend and "5L" the IP hosts with their list shown; the graph comes
    // back with style 1.
    EXPECT_EQ(DescribeMatrix(loaded.GetComponents(1)), "1- 5L | 9:Größe & <Bytes>:1");
    // An arrangement the user emptied stays empty.
    EXPECT_TRUE(loaded.GetComponents(4).empty());
    EXPECT_FALSE(loaded.IsNeedSave());
}

TEST(ComponentConfigLocalTest, CapturePageArrangementIsNotWritten) {
    TempDir dir;
    ComponentConfigLocal saved;
    saved.SetComponents(2, {{new ComponentData(COMPONENT_LAYERED_SUMMARY)}});
    // Kind 2 is accepted and held in memory; only the file leaves it out, so the fresh component
    // below shows the empty default again.
    EXPECT_EQ(DescribeMatrix(saved.GetComponents(2)), "8");
    ASSERT_TRUE(saved.Save(dir.Path() + "component.xml"));
    ComponentConfigLocal loaded;
    ASSERT_TRUE(loaded.Load(dir.Path() + "component.xml"));
    EXPECT_TRUE(loaded.GetComponents(2).empty());
}

TEST(ComponentConfigLocalTest, OtherKindsAreRefusedAndStayTheCallers) {
    ComponentConfigLocal config;
    // Kept in a named variable because the refusal leaves ownership here, and the test has to
    // release the object itself.
    ComponentMatrix mine{{new ComponentData(COMPONENT_DASHBOARD)}};
    config.SetComponents(3, mine);
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_EQ(DescribeMatrix(config.GetComponents(3)), kTraceDefault);
    IComponentConfig::ReleaseComponentMatrix(mine);
    EXPECT_TRUE(mine.empty());
}

// Handing a component its own objects back used to free them and keep the
// dangling pointers.
TEST(ComponentConfigLocalTest, SurvivesBeingGivenItsOwnObjects) {
    ComponentConfigLocal config;
    // The default matrix, which stays the component's.
    config.SetComponents(1, config.GetComponents(1));
    EXPECT_EQ(DescribeMatrix(config.GetComponents(1)), kMonitorDefault);
    // A different address shows that the stored matrix holds copies, so replacing it later cannot
    // free the defaults.
    EXPECT_NE(config.GetComponents(1)[0][0], config.GetDefaultComponents(1)[0][0]);

    // Its stored matrix, whole and with one object twice.
    const ComponentData* first = config.GetComponents(1)[0][0];
    config.SetComponents(1, config.GetComponents(1));
    // Objects the kind already owns are kept as they are, neither freed nor cloned.
    EXPECT_EQ(config.GetComponents(1)[0][0], first);
    // Copies only the pointers, so both matrices name the same objects; the next line then puts
    // the object at [0][0] into the second row as well.
    ComponentMatrix twice = config.GetComponents(1);
    twice[1].push_back(twice[0][0]);
    config.SetComponents(1, twice);
    EXPECT_EQ(DescribeMatrix(config.GetComponents(1)), "0 8 | 6 5 0 | 2 9:Packet Size Distribution:2");
    // The second mention has become an object of its own, so each place in the matrix has one
    // pointer to release.
    EXPECT_NE(config.GetComponents(1)[1][2], config.GetComponents(1)[0][0]);

    // Another kind's matrix.
    config.SetComponents(4, config.GetComponents(1));
    EXPECT_EQ(DescribeMatrix(config.GetComponents(4)), DescribeMatrix(config.GetComponents(1)));
    // Kind 1 still owns its objects, so kind 4 must have received clones.
    EXPECT_NE(config.GetComponents(4)[0][0], config.GetComponents(1)[0][0]);
}

TEST(ComponentConfigLocalTest, LoadsTheVersion5Archive) {
    ComponentConfigLocal config;
    ASSERT_TRUE(config.Load(FixturePath("component-v5.xml")));
    EXPECT_EQ(DescribeMatrix(config.GetComponents(1)), "6L 5- | 0 | 9:Packet Size Distribution:2");
    // Empty rather than the trace default: a successful load replaces the default even where it
    // brings no components.
    EXPECT_TRUE(config.GetComponents(4).empty());
}

TEST(ComponentConfigLocalTest, BadFilesFailAndKeepTheArrangement) {
    // One way to damage the golden file: every occurrence of from is replaced by to, and what
    // labels the case in a failure message.
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"unknown class name", "class_name=\"ComponentDataGraph\"", "class_name=\"ComponentDataPie\""},
        {"wrong inner name", "m_showList>", "m_showLst>"},
        {"wrong member name", "m_traCmoponents>", "m_traComponents>"},
        {"cut inside an object", "<m_graphName>Current", "<m_graphN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string text = ReadFile(FixturePath("component-golden.xml"));
        const std::string from = c.from;
        // Without this, a golden file that no longer holds the text would go in undamaged and the
        // case would test nothing.
        ASSERT_NE(text.find(from), std::string::npos);
        // Replaces all occurrences. The patterns ending in ">" have no leading "<", so they match
        // the opening and the closing tag alike, which leaves the XML well formed but with an
        // unexpected name.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, from.size(), c.to);
        }
        WriteFile(dir.Path() + "component.xml", text);

        ComponentConfigLocal config;
        // A single type 3 component matches neither the default nor the golden file, so finding
        // "3" after the failed load shows that nothing was replaced.
        config.SetComponents(1, {{new ComponentData(COMPONENT_EVENT_TREND)}});
        LogCapture log;
        EXPECT_FALSE(config.Load(dir.Path() + "component.xml"));
        EXPECT_EQ(DescribeMatrix(config.GetComponents(1)), "3");
        EXPECT_EQ(DescribeMatrix(config.GetComponents(4)), kTraceDefault);
        EXPECT_NE(log.Text().find("Failed to read config file:"), std::string::npos);
    }
}

// The archive lets a file name one object in two places; freeing both used to free
// it twice, and when the read failed further on the discarded copy did so at once.
// Such a file is damaged, as for every other object owned through a pointer.
TEST(ComponentConfigLocalTest, ObjectNamedTwiceIsRefused) {
    TempDir dir;
    std::string text = ReadFile(FixturePath("component-golden.xml"));
    // The trace page's layered summary becomes a reference to the monitor's dashboard.
    const std::string from =
        "<item class_id_reference=\"1\" "
        "object_id=\"_10\">\n\t\t\t\t<m_type>8</m_type>\n\t\t\t\t<m_shown>1</m_shown>\n"
        "\t\t\t</item>";
    const size_t at = text.find(from);
    // The match depends on the golden file's exact tabs and object ids, so a change in its layout
    // stops the test here.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(), "<item class_id_reference=\"1\" object_id_reference=\"_1\"></item>");
    WriteFile(dir.Path() + "component.xml", text);
    // The same refusal is expected for the file edited above and for a stored damaged one.
    for (const std::string& path :
         {dir.Path() + "component.xml", FixturePath("component-shared-damaged.xml")}) {
        SCOPED_TRACE(path);
        ComponentConfigLocal config;
        config.SetComponents(1, {{new ComponentData(COMPONENT_EVENT_TREND)}});
        LogCapture log;
        EXPECT_FALSE(config.Load(path));
        EXPECT_EQ(DescribeMatrix(config.GetComponents(1)), "3");
        EXPECT_EQ(DescribeMatrix(config.GetComponents(4)), kTraceDefault);
        EXPECT_NE(log.Text().find("an object is named twice"), std::string::npos) << log.Text();
    }
}

TEST(ComponentConfigLocalTest, ChartStyleOutOfRangeIsClamped) {
    TempDir dir;
    std::string text = ReadFile(FixturePath("component-golden.xml"));
    // 26 is the length of the replaced element: 12 for the opening tag, 1 for the digit, 13 for
    // the closing tag. Only the first match changes.
    text.replace(text.find("<m_showType>2</m_showType>"), 26, "<m_showType>9</m_showType>");
    WriteFile(dir.Path() + "component.xml", text);
    ComponentConfigLocal config;
    LogCapture log;
    ASSERT_TRUE(config.Load(dir.Path() + "component.xml"));
    // The style 9 from the file comes back as 2, so the description equals the default again; the
    // load succeeds and the log names the value.
    EXPECT_EQ(DescribeMatrix(config.GetComponents(1)), kMonitorDefault);
    EXPECT_NE(log.Text().find("m_showType = 9 is out of range"), std::string::npos);
}
