#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "basekit/text/Utf8Codec.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/GraphConfigLocal.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/PktEventConfigLocal.h"
#include "probecore/config/ProtoConfigLocal.h"
#include "probecore/config/SettingsXmlGuard.h"
#include "probecore/config/StatEventConfigLocal.h"
#include "probecore/config/XmlReader.h"
#include "probecore/include/EditableName.h"
#include "probecore/include/FilterData.h"
#include "tests/probecore/config/ConfigTestSupport.h"

namespace {

// Characters XML 1.0 cannot carry, by reference or otherwise.
const std::vector<wchar_t> kNonXml = {0x1, 0x8, 0xB, 0xC, 0x1F, 0xFFFE, 0xFFFF, 0xD800, 0xDFFF, 0x110000};

// name with c at its start, middle and end: the hard case at every position.
std::vector<std::wstring> Placed(wchar_t c) {
    return {std::wstring(1, c) + L"name", L"na" + std::wstring(1, c) + L"me", L"name" + std::wstring(1, c)};
}

std::wstring Written(std::wstring text) {
    for (wchar_t& c : text) {
        const auto u = static_cast<char32_t>(c);
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE ||
            u == 0xFFFF || u > 0x10FFFF) {
            c = 0xFFFD;
        }
    }
    return text;
}

// Empty when expat reads the file to its end in the encoding it declares, with no
// leniency of the settings guard; its complaint otherwise.
std::string ExpatRefuses(const std::string& path) {
    XmlReader reader(nullptr, {});
    const XmlFault fault = reader.Read(ReadFile(path));
    return fault.kind == XmlFault::none ? "" : fault.what + " at line " + std::to_string(fault.line);
}

// xmllint's exit status over the file (0: well-formed). A machine without it
// (.ci/deps installs it) fails the check: -2, not a pass that checked nothing.
int XmllintStatus(const std::string& path) {
    if (access("/usr/bin/xmllint", X_OK) != 0) {
        ADD_FAILURE() << "no /usr/bin/xmllint to check " << path << " with (libxml2-utils)";
        return -2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execl("/usr/bin/xmllint", "xmllint", "--noout", "--nonet", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ExpectXml10(const std::string& path) {
    EXPECT_EQ(ExpatRefuses(path), "") << path;
    EXPECT_EQ(XmllintStatus(path), 0) << path;
}

// A wide and an 8-bit text, as components hold them.
struct Texts {
    std::wstring wide;
    std::string narrow;
    template <class Archive>
    void serialize(Archive& archive, unsigned /*version*/) {
        archive& BOOST_SERIALIZATION_NVP(wide);
        archive& BOOST_SERIALIZATION_NVP(narrow);
    }
};

}  // namespace

// Whatever a text holds, the archive's writer writes XML 1.0 that expat and xmllint
// read, and the program reads back what it wrote: each character XML cannot carry as
// U+FFFD, every other as it was (markup characters and line ends included).
TEST(XmlWriters, ArchiveWritesXml10WhateverTheTextsHold) {
    TempDir dir;
    for (const wchar_t c : kNonXml) {
        for (const std::wstring& text : Placed(c)) {
            SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c));
            Texts written{text + L"<&>\"'\t\n\u00e9\U0001F600", "\x01<&\x1f"};
            const std::string path = dir.Path() + "texts.xml";
            ASSERT_TRUE(ConfigArchive::Write(path, "texts", written));
            ExpectXml10(path);
            Texts read;
            ConfigArchive::ReadReport report;
            ASSERT_TRUE(ConfigArchive::Parse(path, read, kMaxSettingsBytes, report, nullptr, nullptr))
                << report.reason.utf8_string();
            EXPECT_TRUE(read.wide == Written(written.wide));
        }
    }
}

// Every settings kind and export that holds a name the user gives: the component
// either refuses the name at the door or writes XML 1.0 that any reader reads, and
// the program reads the file back.
TEST(XmlWriters, EveryKindWritesXml10WhateverItsNamesHold) {
    TempDir dir;
    const std::string path = dir.Path() + "kind.xml";
    for (const wchar_t c : kNonXml) {
        for (const std::wstring& name : Placed(c)) {
            SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c) << " at "
                                            << name.find(c));
            {
                FilterConfigLocal filters;
                auto* filter = new FilterData;
                filter->SetName(name.c_str());
                filter->SetComment(name.c_str());
                filters.GetFilters().push_back(filter);  // as a file could hold it
                ASSERT_TRUE(filters.Save(path));
                ExpectXml10(path);
                EXPECT_TRUE(FilterConfigLocal().Load(path));
                ASSERT_TRUE(filters.Export(path, {name}));
                ExpectXml10(path);
            }
            {
                NameTableLocal table;
                if (table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", name, 0}, false) == RESULT_OK) {
                    ASSERT_TRUE(table.Save(path));
                    ExpectXml10(path);
                    EXPECT_TRUE(NameTableLocal().Load(path));
                    ASSERT_TRUE(table.ExportAll(path, ENTRY_NAME_IP));
                    ExpectXml10(path);
                }
            }
            {
                GraphConfigLocal graphs;
                GraphSetting graph;
                graph.graphName = name;
                graphs.GetGraphs().push_back(graph);  // as a file could hold it
                ASSERT_TRUE(graphs.Save(path));
                ExpectXml10(path);
                EXPECT_TRUE(GraphConfigLocal().Load(path));
                ASSERT_TRUE(graphs.Export(path, {name}));
                ExpectXml10(path);
            }
            {
                GeneralConfigLocal general;
                general.AddRecentFile(name);
                general.SetFontDesc(wxString(name));
                ASSERT_TRUE(general.Save(path));
                ExpectXml10(path);
                GeneralConfigLocal read;
                ASSERT_TRUE(read.Load(path));
                EXPECT_TRUE(read.GetRecentFile(0) == Written(name));
            }
            {
                StatEventConfigLocal events;
                StatisticEvent event;
                event.name = name;
                if (events.AddEvent(event)) {
                    ASSERT_TRUE(events.Save(path));
                    ExpectXml10(path);
                    EXPECT_TRUE(StatEventConfigLocal().Load(path));
                }
            }
            {
                PktEventConfigLocal events;
                PacketEvent event;
                event.name = name;
                if (events.AddEvent(event)) {
                    ASSERT_TRUE(events.Save(path));
                    ExpectXml10(path);
                    EXPECT_TRUE(PktEventConfigLocal().Load(path));
                }
            }
        }
    }
}

// A valid file whose one name is 16 million characters (16 MiB, the most such a file
// may be) is refused where the parser hands the text over, before the archive copies
// it (it copied the wide name hundreds of times before the component left it out); a
// name as long as any field holds is read and left out by the component.
TEST(XmlWriters, ATextNoFieldHoldsIsRefusedAsTheReaderMeetsIt) {
    TempDir dir;
    const std::string path = dir.Path() + "kind.xml";
    const std::wstring kMark = L"name-to-grow";
    const struct {
        const char* what;
        std::function<bool()> save;
        std::function<bool()> load;
    } kKinds[] = {
        {"filters",
         [&] {
             FilterConfigLocal filters;
             auto* filter = new FilterData;
             filter->SetName(kMark.c_str());
             filters.GetFilters().push_back(filter);
             return filters.Save(path);
         },
         [&] { return FilterConfigLocal().Load(path); }},
        {"name table",
         [&] {
             NameTableLocal table;
             return table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", kMark, 0}, false) == RESULT_OK && table.Save(path);
         },
         [&] { return NameTableLocal().Load(path); }},
        {"general options",
         [&] {
             GeneralConfigLocal general;
             general.AddRecentFile(kMark);
             return general.Save(path);
         },
         [&] { return GeneralConfigLocal().Load(path); }},
    };
    const std::string mark(kMark.begin(), kMark.end());
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_TRUE(kind.save());
        const std::string saved = ReadFile(path);
        const size_t at = saved.find(mark);
        ASSERT_NE(at, std::string::npos);
        const size_t line = 1 + static_cast<size_t>(std::count(saved.begin(), saved.begin() + at, '\n'));
        for (const size_t length : {kMaxXmlTextCharacters, kMaxXmlTextCharacters + 1, size_t(16000000)}) {
            SCOPED_TRACE(length);
            std::string grown = saved;
            grown.replace(at, mark.size(), std::string(length, 'n'));
            WriteFile(path, grown);
            const bool read = kind.load();
            EXPECT_EQ(read, length == kMaxXmlTextCharacters);
            if (!read) {
                EXPECT_EQ(ConfigArchive::LastReport().cause.utf8_string(),
                          "It is damaged at line " + std::to_string(line) +
                              ": a text longer than 196608 characters.");
            }
        }
    }
}

// Every list whose entries are known by a name its editor bounds reads a name no
// composing could bring within that bound only as far as shows it: the entry is left
// out on load as before, named by that much, and a character no name may hold is named
// where it stands within it.
TEST(XmlWriters, ANameNoListCanKeepIsReadOnlyAsFarAsShowsIt) {
    TempDir dir;
    const std::string path = dir.Path() + "kind.xml";
    const std::wstring kMark = L"name-to-grow";
    const struct {
        const char* what;
        size_t editorLimit;
        std::function<bool()> save;
        std::function<ConfigBase*()> make;
    } kKinds[] = {
        {"filters", IFilterConfig::kMaxNameLength,
         [&] {
             FilterConfigLocal filters;
             auto* filter = new FilterData;
             filter->SetName(kMark.c_str());
             filters.GetFilters().push_back(filter);
             return filters.Save(path);
         },
         [] { return new FilterConfigLocal; }},
        {"graphs", IGraphConfig::kMaxNameLength,
         [&] {
             GraphConfigLocal graphs;
             GraphSetting graph;
             graph.graphName = kMark;
             graphs.GetGraphs().push_back(graph);
             return graphs.Save(path);
         },
         [] { return new GraphConfigLocal; }},
        {"statistic events", IStatEventConfig::kMaxNameLength,
         [&] {
             StatEventConfigLocal events;
             StatisticEvent event;
             event.name = kMark;
             return events.AddEvent(event) && events.Save(path);
         },
         [] { return new StatEventConfigLocal; }},
        {"packet events", IPktEventConfig::kMaxNameLength,
         [&] {
             PktEventConfigLocal events;
             PacketEvent event;
             event.name = kMark;
             return events.AddEvent(event) && events.Save(path);
         },
         [] { return new PktEventConfigLocal; }},
    };
    const std::string mark(kMark.begin(), kMark.end());
    const std::string kOverride = "\xE2\x80\xAE";  // U+202E
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        ASSERT_TRUE(kind.save());
        const std::string saved = ReadFile(path);
        const size_t at = saved.find(mark);
        ASSERT_NE(at, std::string::npos);
        const size_t read = kind.editorLimit * kMaxCharactersComposedIntoOne + 1;
        const std::string letters(kMaxXmlTextCharacters - 8, 'n');
        const struct {
            std::string name;
            char32_t character;
            size_t position;
        } kNames[] = {
            {letters, 0, 0}, {"ab" + kOverride + letters, U'\u202e', 3}, {letters + kOverride, 0, 0}};
        for (const auto& name : kNames) {
            std::string grown = saved;
            grown.replace(at, mark.size(), name.name);
            WriteFile(path, grown);
            const std::unique_ptr<ConfigBase> component(kind.make());
            ASSERT_TRUE(component->Load(path));
            EXPECT_EQ(component->GetLeftOutOnLoad(), 1u);
            const std::vector<LeftOutEntry>& leftOut = component->GetLeftOutEntriesOnLoad();
            ASSERT_EQ(leftOut.size(), 1u);
            EXPECT_TRUE(leftOut[0].key == Utf8ToWide(name.name).substr(0, read)) << leftOut[0].key.size();
            EXPECT_EQ(leftOut[0].character, name.character);
            EXPECT_EQ(leftOut[0].position, name.position);
        }
    }
}
