/*
 * Tests how GeneralConfigLocal keeps settings in memory and writes them to and reads them from an
 * XML file. FillAll gives an object distinctive values, and the golden fixture is the exact text
 * that saving such an object must produce. EditedFixture derives damaged or out-of-range variants
 * from a fixture, so the values in FillAll, the golden file and the search strings in the tests
 * have to change together. Files are written only inside a TempDir, and a LogCapture is created
 * before Load where a test looks at the log. Several tests also follow the need-save flag, which a
 * real change raises and a successful Save lowers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "probecore/config/GeneralConfigLocal.h"

using namespace configtest;

namespace {

// Every persisted field away from its default, texts with XML escapes and non-ASCII.
void FillAll(GeneralConfigLocal& config) {
    config.SetDefaultPath(L"/home/jürgen/captures & <traces>");
    // The newest entry goes to the front, so the golden list starts with the file added second.
    config.AddRecentFile(L"/tmp/second.pcap");
    config.AddRecentFile(L"/tmp/Größe \"first\".pcap");
    config.SetAdapterName("enp0s31f6");
    config.SetAdapterType(2);
    config.SetPromiscuousMode(false);
    // NumbersOutOfRangeAreClamped finds this 3 in the golden text as the value of
    // m_updateInterval, and does the same with several other numbers set here. A different number
    // needs a new golden file and new search strings.
    config.SetUpdateInterval(3);
    config.SetMaxTraceFiles(7);
    config.SetFontDesc(L"Sans 10");
    config.SetMaximized(true);
    config.SetResolution(false);
    config.SetWindowsState({false, wxRect(10, 20, 800, 600), false, true});
    MatrixConfig matrix;
    matrix.matrixType = 1;
    matrix.maxHostCount = 250;
    matrix.nodeRanking = 0;
    matrix.showCondition = 1;
    matrix.showTrack = true;
    matrix.tightMode = false;
    matrix.trackColor = 0x112233;
    matrix.dockingSignColor = 0x445566;
    config.SetMatrixConfig(matrix);
    PlotConfig plot;
    plot.showLegend = false;
    plot.showFullName = true;
    plot.stripe2Color = 0x010203;
    config.SetPlotConfig(plot);
    CaptureConfig capture;
    capture.bufferSize = 64;
    capture.filterName = L"HTTP only";
    capture.autoSaveEnable = true;
    capture.autoSavePath = L"/var/tmp/auto";
    capture.autoSavePrefix = L"night_";
    capture.autoSaveCount = 5;
    capture.doPostAnalysis = false;
    capture.disableMonitor = true;
    capture.showDialog = false;
    config.SetCaptureConfig(capture);
    ModuleConfig modules;
    modules.ipChecksum = false;
    modules.ipHostCount = 20000;
    modules.phyVlan = false;
    modules.phyVlanCount = 1000;
    config.SetModuleConfig(modules);
    // Switches 0 and 20 are the two ends of the 21-item array, so an array written or read one
    // item short or shifted shows up.
    config.EnableWarning(0, false);
    config.EnableWarning(20, false);
}

// Uses EXPECT rather than ASSERT so that one run reports every differing field. A field missing
// from this list can be lost in a round trip without RoundTripKeepsEveryField noticing. The active
// module options are left out on purpose: they change on Load, so a saved object and a loaded one
// may rightly differ there.
void ExpectSameContent(const GeneralConfigLocal& a, const GeneralConfigLocal& b) {
    EXPECT_EQ(a.GetDefaultPath(), b.GetDefaultPath());
    EXPECT_EQ(a.GetRecentFiles(), b.GetRecentFiles());
    EXPECT_EQ(a.GetAdapterName(), b.GetAdapterName());
    EXPECT_EQ(a.GetAdapterType(), b.GetAdapterType());
    EXPECT_EQ(a.GetPromiscuousMode(), b.GetPromiscuousMode());
    EXPECT_EQ(a.GetUpdateInterval(), b.GetUpdateInterval());
    EXPECT_EQ(a.GetMaxTraceFiles(), b.GetMaxTraceFiles());
    EXPECT_EQ(a.GetFontDesc(), b.GetFontDesc());
    EXPECT_EQ(a.IsMaximized(), b.IsMaximized());
    EXPECT_EQ(a.GetResolution(), b.GetResolution());
    EXPECT_EQ(a.GetWindowsState(), b.GetWindowsState());
    EXPECT_EQ(a.GetMatrixConfig(), b.GetMatrixConfig());
    EXPECT_EQ(a.GetPlotConfig(), b.GetPlotConfig());
    EXPECT_EQ(a.GetCaptureConfig(), b.GetCaptureConfig());
    EXPECT_EQ(a.GetModuleConfig(), b.GetModuleConfig());
    for (int id = 0; id < IGeneralConfig::kWarningCount; ++id) {
        EXPECT_EQ(a.IsWarningEnabled(id), b.IsWarningEnabled(id)) << "warning " << id;
    }
}

// A copy of a fixture file with every `from` replaced by `to`, in a temporary folder.
std::string EditedFixture(const TempDir& dir, const std::string& fixture, const std::string& from,
                          const std::string& to) {
    std::string text = ReadFile(FixturePath(fixture));
    // If the fixture no longer contains the text, the edit would do nothing and the caller would
    // test an intact file, so this is reported. It cannot be an ASSERT, because GoogleTest's fatal
    // assertions need a function that returns void.
    EXPECT_NE(text.find(from), std::string::npos) << from;
    // The search resumes behind the inserted text; starting again at the same place would never
    // end if the replacement contained the searched text.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    // The name is fixed, so a second call with the same folder overwrites the first result. The
    // loops below create a new TempDir for each case.
    const std::string path = dir.Path() + "edited.xml";
    WriteFile(path, text);
    return path;
}

}  // namespace

TEST(GeneralConfigLocalTest, DefaultsAreThoseOfTheOptions) {
    GeneralConfigLocal config;
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_TRUE(config.GetPromiscuousMode());
    EXPECT_EQ(config.GetUpdateInterval(), 1);
    EXPECT_EQ(config.GetMaxTraceFiles(), 5);
    EXPECT_TRUE(config.GetResolution());
    EXPECT_FALSE(config.IsMaximized());
    EXPECT_EQ(config.GetWindowsState().mainRect, wxRect(-1, -1, -1, -1));
    // Comparing current values with the defaults only shows that the two agree. The literals
    // further down pin the defaults themselves, so a changed default fails even when both sides
    // move together.
    EXPECT_EQ(config.GetMatrixConfig(), config.GetDefaultMatrixConfig());
    EXPECT_EQ(config.GetCaptureConfig(), config.GetDefaultCaptureConfig());
    EXPECT_EQ(config.GetDefaultCaptureConfig().autoSavePrefix, L"tarvine_");
    EXPECT_EQ(config.GetDefaultCaptureConfig().bufferSize, 16);
    EXPECT_EQ(config.GetDefaultModuleConfig().phyVlanCount, 500u);
    EXPECT_EQ(config.GetDefaultPlotConfig().stripe2Color, 0xF2F8FFu);
    EXPECT_EQ(config.GetDefaultMatrixConfig().hostNodeColor, 0x408080u);
}

TEST(GeneralConfigLocalTest, SavesTheGoldenFile) {
    TempDir dir;
    GeneralConfigLocal config;
    FillAll(config);
    ASSERT_TRUE(config.Save(dir.Path() + "general.xml"));
    // Compares the whole text, so a change in element order, white space or escaping fails even if
    // the result would still load.
    EXPECT_EQ(ReadFile(dir.Path() + "general.xml"), ReadFile(FixturePath("general-golden.xml")));
    EXPECT_FALSE(config.IsNeedSave());
    // Only the owner may read and write the saved file.
    EXPECT_EQ(Mode(dir.Path() + "general.xml"), 0600u);
}

TEST(GeneralConfigLocalTest, RoundTripKeepsEveryField) {
    TempDir dir;
    GeneralConfigLocal saved;
    FillAll(saved);
    ASSERT_TRUE(saved.Save(dir.Path() + "general.xml"));
    // A second, fresh object is used so that every matching value must have come from the file.
    GeneralConfigLocal loaded;
    ASSERT_TRUE(loaded.Load(dir.Path() + "general.xml"));
    ExpectSameContent(saved, loaded);
    // The saved object never ran Load, so its own active copy still holds defaults. The loaded
    // object's active copy is therefore compared with the options that were set on the saved one.
    EXPECT_EQ(loaded.GetActiveModuleConfig(), saved.GetModuleConfig());
    EXPECT_FALSE(loaded.IsNeedSave());
}

TEST(GeneralConfigLocalTest, LoadsTheVersion5Archive) {
    // Written by archive library version 5, with CR LF line ends and tabs.
    GeneralConfigLocal config;
    ASSERT_TRUE(config.Load(FixturePath("general-v5.xml")));
    EXPECT_EQ(config.GetDefaultPath(), L"C:\\Captures\\");
    ASSERT_EQ(config.GetRecentFiles().size(), 2u);
    EXPECT_EQ(config.GetRecentFile(0), L"C:\\Captures\\lan.enc");
    EXPECT_EQ(config.GetAdapterName(), "eth0");
    EXPECT_EQ(config.GetAdapterType(), 2);
    EXPECT_EQ(config.GetUpdateInterval(), 2);
    EXPECT_EQ(config.GetWindowsState().mainRect, wxRect(5, 6, 1000, 700));
    EXPECT_EQ(config.GetCaptureConfig().bufferSize, 32);
    EXPECT_EQ(config.GetCaptureConfig().autoSavePrefix, L"cap_");
    EXPECT_EQ(config.GetActiveModuleConfig().macHostCount, 8000u);
    // Neighbouring switches with opposite values would expose an array read one place off.
    EXPECT_FALSE(config.IsWarningEnabled(4));
    EXPECT_TRUE(config.IsWarningEnabled(5));
    EXPECT_FALSE(config.IsNeedSave());
}

TEST(GeneralConfigLocalTest, AnyRootNameLoads) {
    TempDir dir;
    const std::string path =
        EditedFixture(dir, "general-golden.xml", "<general_config class_id", "<other_root class_id");
    {
        std::string text = ReadFile(path);
        // The end tag needs its own edit because the start tag is matched together with its
        // class_id attribute. The 17 is the length of the old end tag, and rfind picks its last
        // occurrence, the one that closes the document.
        text.replace(text.rfind("</general_config>"), 17, "</other_root>");
        WriteFile(path, text);
    }
    GeneralConfigLocal config;
    EXPECT_TRUE(config.Load(path));
    EXPECT_EQ(config.GetAdapterName(), "enp0s31f6");
}

// A file that cannot be read leaves the component exactly as it was (a half-read
// list, saved after the next edit, would overwrite the user's file with part of it).
TEST(GeneralConfigLocalTest, DamagedFilesFailAndChangeNothing) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    };
    // Patterns without an opening bracket, such as the one for m_adapterName, hit both the start
    // and the end tag, so the XML stays well formed and only the name is wrong. Patterns with a
    // slash break just the end tag. The count of 22 is one more than the 21 warning switches. In
    // the last row the escape x02 stops at the g; a word beginning with a hex digit would become
    // part of the escape.
    const Case cases[] = {
        {"wrong inner name", "m_adapterName>", "m_adapterNom>"},
        {"wrong name in a record", "config.showTrack>", "config.showTracks>"},
        {"wrong inner end tag", "</m_promisMode>", "</m_promiscuous>"},
        {"text in a number", "<m_updateInterval>3<", "<m_updateInterval>three<"},
        {"element missing", "<m_maximized>1</m_maximized>", ""},
        {"huge list count", "<count>2</count>", "<count>4000000000</count>"},
        {"array too long", "<count>21</count>", "<count>22</count>"},
        {"not XML", "<?xml", "\x01\x02garbage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = EditedFixture(dir, "general-golden.xml", c.from, c.to);
        GeneralConfigLocal config;
        // These values differ from the fixture's adapter name and its two recent files, so even a
        // partly applied load is visible. The update interval is left at its default of 1, while
        // the file holds 3.
        config.SetAdapterName("kept");
        config.AddRecentFile(L"/kept.pcap");
        LogCapture log;
        EXPECT_FALSE(config.Load(path));
        EXPECT_EQ(config.GetAdapterName(), "kept");
        EXPECT_EQ(config.GetRecentFiles(), std::list<std::wstring>{L"/kept.pcap"});
        EXPECT_EQ(config.GetUpdateInterval(), 1);
        EXPECT_NE(log.Text().find("Failed to read config file:"), std::string::npos);
        EXPECT_NE(log.Text().find("file=" + path + ", err:"), std::string::npos) << log.Text();
    }
}

TEST(GeneralConfigLocalTest, TruncatedFilesFail) {
    const std::string text = ReadFile(FixturePath("general-golden.xml"));
    // The lengths run from an empty file to one that lacks only the closing root tag. In that last
    // case all the values are present, yet the load must still fail.
    for (size_t length :
         {size_t(0), size_t(60), text.size() / 4, text.size() / 2, text.find("</general_config>")}) {
        SCOPED_TRACE(length);
        TempDir dir;
        WriteFile(dir.Path() + "general.xml", text.substr(0, length));
        GeneralConfigLocal config;
        // 9 is neither the default of 5 nor the 7 in the golden file, so the check below can tell
        // an untouched value from a reset or a loaded one.
        config.SetMaxTraceFiles(9);
        LogCapture log;
        EXPECT_FALSE(config.Load(dir.Path() + "general.xml"));
        EXPECT_EQ(config.GetMaxTraceFiles(), 9);
        EXPECT_NE(log.Text().find("Failed to read config file:"), std::string::npos);
    }
}

TEST(GeneralConfigLocalTest, MissingFileFailsSilently) {
    TempDir dir;
    GeneralConfigLocal config;
    LogCapture silent;
    // A file that does not exist gives false without a log entry, unlike an existing file with
    // unreadable content, even an empty one.
    EXPECT_FALSE(config.Load(dir.Path() + "missing.xml"));
    EXPECT_EQ(silent.Text(), "");
}

TEST(GeneralConfigLocalTest, ShortWarningArraySetsOnlyItsItems) {
    TempDir dir;
    std::string text = ReadFile(FixturePath("general-golden.xml"));
    // Cuts from the item count up to the end tag of m_warningConfig, so the 21 old items go
    // together with their count.
    const size_t start = text.find("<count>21</count>");
    ASSERT_NE(start, std::string::npos);
    const size_t end = text.find("</m_warningConfig>");
    // Two switches, both off.
    text.replace(start, end - start, "<count>2</count><item>0</item><item>0</item>");
    WriteFile(dir.Path() + "general.xml", text);
    GeneralConfigLocal config;
    // The golden file has switch 5 on and so does a fresh object. Turning it off first shows that
    // Load neither resets nor invents switches the array does not reach.
    config.EnableWarning(5, false);
    ASSERT_TRUE(config.Load(dir.Path() + "general.xml"));
    EXPECT_FALSE(config.IsWarningEnabled(0));
    EXPECT_FALSE(config.IsWarningEnabled(1));
    EXPECT_TRUE(config.IsWarningEnabled(2));
    EXPECT_FALSE(config.IsWarningEnabled(5));  // not in the file: kept
}

TEST(GeneralConfigLocalTest, NumbersOutOfRangeAreClamped) {
    struct Case {
        const char* from;
        const char* to;
        // Returning long long lets signed and unsigned fields share one table, and a negative
        // result would not be turned into a large positive one.
        std::function<long long(const GeneralConfigLocal&)> read;
        long long expected;
    };
    // An out-of-range number is replaced by the nearest limit and the load goes on: for
    // m_maxTracefiles, -4 becomes 1 and 500 becomes 10. This differs from text in a number, which
    // fails the whole load. The ipHostCount row reads the active copy, so the limit must hold
    // there too.
    const Case cases[] = {
        {"<m_updateInterval>3<", "<m_updateInterval>0<", [](auto& c) { return c.GetUpdateInterval(); }, 1},
        {"<m_maxTracefiles>7<", "<m_maxTracefiles>-4<", [](auto& c) { return c.GetMaxTraceFiles(); }, 1},
        {"<m_maxTracefiles>7<", "<m_maxTracefiles>500<", [](auto& c) { return c.GetMaxTraceFiles(); }, 10},
        {"<m_adapterType>2<", "<m_adapterType>9<", [](auto& c) { return c.GetAdapterType(); }, 2},
        {"<config.bufferSize>64<", "<config.bufferSize>100000<",
         [](auto& c) { return c.GetCaptureConfig().bufferSize; }, 256},
        {"<config.autoSaveCount>5<", "<config.autoSaveCount>0<",
         [](auto& c) { return c.GetCaptureConfig().autoSaveCount; }, 1},
        {"<config.ipHostCount>20000<", "<config.ipHostCount>7<",
         [](auto& c) { return c.GetActiveModuleConfig().ipHostCount; }, 100},
        {"<config.phyVlanCount>1000<", "<config.phyVlanCount>99999<",
         [](auto& c) { return c.GetModuleConfig().phyVlanCount; }, 4096},
        {"<config.nodeRanking>0<", "<config.nodeRanking>5<",
         [](auto& c) { return c.GetMatrixConfig().nodeRanking; }, 1},
    };
    for (const Case& c : cases) {
        // The replacement text labels the case because two rows share the same search text.
        SCOPED_TRACE(c.to);
        TempDir dir;
        const std::string path = EditedFixture(dir, "general-golden.xml", c.from, c.to);
        GeneralConfigLocal config;
        LogCapture log;
        ASSERT_TRUE(config.Load(path));
        EXPECT_EQ(c.read(config), c.expected);
        EXPECT_NE(log.Text().find("is out of range"), std::string::npos);
    }
}

TEST(GeneralConfigLocalTest, RecentFilesKeepNineNewestFirst) {
    GeneralConfigLocal config;
    for (int i = 0; i < 10; ++i) {
        config.AddRecentFile(L"/f" + std::to_wstring(i));
    }
    // Ten additions overflow the limit by one, so the oldest entry, /f0, is dropped and /f1 ends
    // up at index 8. Index 9 is past the end and yields an empty string instead of failing.
    ASSERT_EQ(config.GetRecentFiles().size(), 9u);
    EXPECT_EQ(config.GetRecentFile(0), L"/f9");
    EXPECT_EQ(config.GetRecentFile(8), L"/f1");
    EXPECT_EQ(config.GetRecentFile(9), L"");

    // Adding a listed file moves it to the front without a duplicate: /f4 leaves its old place,
    // /f9 slides to index 1 and the count stays at 9.
    config.AddRecentFile(L"/f4");
    EXPECT_EQ(config.GetRecentFiles().size(), 9u);
    EXPECT_EQ(config.GetRecentFile(0), L"/f4");
    EXPECT_EQ(config.GetRecentFile(1), L"/f9");

    // Lowers the flag so that the next checks see only the effect of RemoveRecentFile; removing an
    // unlisted path must not raise it.
    config.SetNeedSave(false);
    config.RemoveRecentFile(L"/not-listed");
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_EQ(config.GetRecentFiles().size(), 9u);
    config.RemoveRecentFile(L"/f9");
    EXPECT_TRUE(config.IsNeedSave());
    EXPECT_EQ(config.GetRecentFiles().size(), 8u);
}

TEST(GeneralConfigLocalTest, RecentFilesFollowTheFileSystemsCaseRule) {
    GeneralConfigLocal config;
    config.AddRecentFile(L"/tmp/A.pcap");
    // Names that differ only in case must not count as the same entry, or this call would leave a
    // single one.
    config.AddRecentFile(L"/tmp/a.pcap");
    // Linux file names are case sensitive: two different files.
    EXPECT_EQ(config.GetRecentFiles().size(), 2u);
}

TEST(GeneralConfigLocalTest, SettersReportAndMarkOnlyRealChanges) {
    struct Case {
        const char* what;
        std::function<bool(GeneralConfigLocal&)> same;
        std::function<bool(GeneralConfigLocal&)> other;
    };
    // The first function of each row sets the value a fresh object already has, so a changed
    // default needs a change here as well. The second sets a different value.
    const Case cases[] = {
        {"interval", [](auto& c) { return c.SetUpdateInterval(1); },
         [](auto& c) { return c.SetUpdateInterval(2); }},
        {"files", [](auto& c) { return c.SetMaxTraceFiles(5); },
         [](auto& c) { return c.SetMaxTraceFiles(6); }},
        {"font", [](auto& c) { return c.SetFontDesc(L""); },
         [](auto& c) { return c.SetFontDesc(L"Mono 9"); }},
        {"maximized", [](auto& c) { return c.SetMaximized(false); },
         [](auto& c) { return c.SetMaximized(true); }},
        {"resolution", [](auto& c) { return c.SetResolution(true); },
         [](auto& c) { return c.SetResolution(false); }},
        {"window", [](auto& c) { return c.SetWindowsState(WindowsState{}); },
         [](auto& c) {
             // Changes a single member of an otherwise default state, so the setter's comparison
             // must include that member.
             WindowsState state;
             state.showToolbar = false;
             return c.SetWindowsState(state);
         }},
        {"matrix", [](auto& c) { return c.SetMatrixConfig(c.GetDefaultMatrixConfig()); },
         [](auto& c) {
             MatrixConfig matrix;
             matrix.hostNameColor = 1;
             return c.SetMatrixConfig(matrix);
         }},
        {"capture", [](auto& c) { return c.SetCaptureConfig(c.GetDefaultCaptureConfig()); },
         [](auto& c) {
             CaptureConfig capture;
             capture.autoSavePath = L"/x";
             return c.SetCaptureConfig(capture);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeneralConfigLocal config;
        // The order matters: the unchanged value is tried while the flag is still down, since the
        // real change raises it. A new object for each row keeps one case from hiding another.
        EXPECT_FALSE(c.same(config));
        EXPECT_FALSE(config.IsNeedSave());
        EXPECT_TRUE(c.other(config));
        EXPECT_TRUE(config.IsNeedSave());
    }
}

TEST(GeneralConfigLocalTest, ModuleOptionsApplyFromTheNextLoad) {
    TempDir dir;
    GeneralConfigLocal config;
    // Before any file exists the active copy holds the defaults.
    EXPECT_FALSE(config.Load(dir.Path() + "general.xml"));
    EXPECT_EQ(config.GetActiveModuleConfig(), config.GetDefaultModuleConfig());

    // Module options exist twice: the edited set and the active set. SetModuleConfig changes the
    // first only, so arpAnalysis stays on in the active set until Load has read the saved file.
    ModuleConfig modules;
    modules.arpAnalysis = false;
    EXPECT_TRUE(config.SetModuleConfig(modules));
    EXPECT_TRUE(config.GetActiveModuleConfig().arpAnalysis);
    ASSERT_TRUE(config.Save(dir.Path() + "general.xml"));
    ASSERT_TRUE(config.Load(dir.Path() + "general.xml"));
    EXPECT_FALSE(config.GetActiveModuleConfig().arpAnalysis);
}

TEST(GeneralConfigLocalTest, WarningSwitches) {
    GeneralConfigLocal config;
    // Ids outside 0 to 20 are tolerated but not treated alike: a negative id reads as disabled,
    // while 21, the first one past the end, reads as enabled. Switching either of them off is
    // ignored and leaves the need-save flag down.
    EXPECT_FALSE(config.IsWarningEnabled(-1));
    EXPECT_TRUE(config.IsWarningEnabled(21));
    config.EnableWarning(21, false);
    config.EnableWarning(-1, false);
    EXPECT_FALSE(config.IsNeedSave());
    EXPECT_TRUE(config.IsWarningEnabled(21));
    // Switch 7 is already on, so this is no change; only turning it off below counts as one.
    config.EnableWarning(7, true);
    EXPECT_FALSE(config.IsNeedSave());
    config.EnableWarning(7, false);
    EXPECT_TRUE(config.IsNeedSave());
    EXPECT_FALSE(config.IsWarningEnabled(7));
}
