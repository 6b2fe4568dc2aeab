// The guard in front of the settings archives, alone and against the archive it
// guards: every component's real Load and Import read what it passes, built from the
// program's own files with names, document types, encodings and nesting at its edges.
// The archive's code for the program's archive type (Boost's basic_xml_iarchive and
// xml_wiarchive_impl) is compiled into probecore, so a sanitized build checks its
// reads too; only the tag grammar stays in Boost's library.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "basekit/text/Utf8Codec.h"
#include "probecore/config/AdvEventConfigLocal.h"
#include "probecore/config/ComponentConfigLocal.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/DissectConfigLocal.h"
#include "probecore/config/EventSettingLocal.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/GraphConfigLocal.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/PktEventConfigLocal.h"
#include "probecore/config/ProtoConfigLocal.h"
#include "probecore/config/SettingsXmlGuard.h"
#include "probecore/config/StatEventConfigLocal.h"

using namespace configtest;

namespace {

constexpr size_t kBound = kMaxXmlNameCharacters;

// An XML declaration, then depth elements, each opened on a line of its own, then closed.
std::string Nested(size_t depth, const std::string& open = "<a>", const std::string& close = "</a>",
                   const std::string& declaration = "<?xml version=\"1.0\"?>\n") {
    std::string text = declaration;
    for (size_t i = 0; i < depth; ++i) {
        text += open + "\n";
    }
    for (size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// count distinct attributes, each with an empty value.
std::string Attributes(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += " a" + std::to_string(i) + "=''";
    }
    return text;
}

std::string Repeat(const std::string& piece, size_t times) {
    if (piece.size() == 1) {
        return std::string(times, piece[0]);
    }
    std::string text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        text.append(piece);
    }
    return text;
}

// text as UTF-16 or UTF-32 (ASCII and Latin-1 only), little or big endian.
std::string Widened(const std::string& text, size_t width, bool bigEndian) {
    std::string wide;
    for (const std::wstring& chars = Utf8ToWide(text); const wchar_t c : chars) {
        for (size_t i = 0; i < width; ++i) {
            const size_t shift = 8 * (bigEndian ? width - 1 - i : i);
            wide += static_cast<char>((static_cast<uint32_t>(c) >> shift) & 0xFF);
        }
    }
    return wide;
}

}  // namespace

// What the guard refuses, where, and what it says; and what it lets through. The
// nesting cases are those that once fooled a scan of the bytes beside the parser.
TEST(SettingsXmlGuard, RefusesWhatTheArchiveCannotBeGiven) {
    const std::string kLimitDeep = Nested(kMaxXmlNesting);
    const std::string kName(kBound, 'n');
    const std::string kLonger(kBound + 1, 'n');
    const std::string kLongNameText = "an element name longer than 128 characters";
    const std::string kNotUtf8 = "text that is not UTF-8";
    const std::string kDoc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n<a>1</a>\n</r>\n";
    const struct {
        const char* what;
        std::string xml;
        XmlFault::Kind kind;
        size_t line;
        std::string text;  // what the fault says; empty: not compared
    } kCases[] = {
        {"nesting at the limit", kLimitDeep, XmlFault::none, 0, ""},
        {"one deeper, found at the line of its tag", Nested(kMaxXmlNesting + 1), XmlFault::nested,
         kMaxXmlNesting + 2, "elements nested more than 256 deep"},
        {"150,000 deep", Nested(150000), XmlFault::nested, kMaxXmlNesting + 2, ""},
        {"attributes with quoted >, / and brackets", Nested(kMaxXmlNesting + 1, "<a b=\"1>2\" c='/' d='[\"'>"),
         XmlFault::nested, kMaxXmlNesting + 2, ""},
        {"an empty element one deeper", Nested(kMaxXmlNesting, "<a>", "<e/></a>", ""), XmlFault::nested,
         kMaxXmlNesting + 1, ""},
        {"tags in a comment, CDATA and a processing instruction",
         "<!--" + Nested(kMaxXmlNesting + 1, "<a>", "</a>", "") + "--><r><![CDATA[" +
             Nested(kMaxXmlNesting + 1) + "]]><?pi " + Nested(kMaxXmlNesting + 1, "<a>", "</a>", "") + "?></r>",
         XmlFault::none, 0, ""},
        {"a document type with literals",
         "<!DOCTYPE r SYSTEM \"it's[\">\n" + Nested(kMaxXmlNesting + 1, "<a>", "</a>", ""), XmlFault::nested,
         kMaxXmlNesting + 2, ""},
        {"an internal subset", "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e \"<a>\">]>\n" + kLimitDeep,
         XmlFault::internalSubset, 1, "a document type with an internal subset"},
        {"a quote in a comment of an internal subset",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE r\n [ <!-- it's --> ]>" + Nested(150000, "<a>", "</a>", ""),
         XmlFault::internalSubset, 3, ""},
        // The archive's own reader takes anything up to '>' as a document type: a lone
        // quote there once hid a 100,000-deep file from the scan of the bytes.
        {"a lone quote in the document type", "<!DOCTYPE boost_serialization'>\n" + Nested(100000, "<a>", "</a>", ""),
         XmlFault::malformed, 1, ""},
        {"a lone double quote in the document type", "<!DOCTYPE boost_serialization\">\n<r/>", XmlFault::malformed,
         1, ""},
        {"a bracket the document type does not open", "<!DOCTYPE boost_serialization]>\n<r/>",
         XmlFault::malformed, 1, ""},
        {"CR LF and a lone CR each end one line", "<!--\r\n\r-->\r" + Nested(kMaxXmlNesting + 1, "<a>", "</a>", ""),
         XmlFault::nested, kMaxXmlNesting + 4, ""},
        {"names at the bound", "<" + kName + " " + kName + "='1'>\n</" + kName + ">", XmlFault::none, 0, ""},
        {"an element name one longer", "<r>\n<" + kLonger + "/></r>", XmlFault::malformed, 2, kLongNameText},
        {"an end tag's name one longer", "<r>\n<" + kName + ">\n</" + kLonger + ">\n</r>", XmlFault::malformed, 3,
         kLongNameText},
        {"an end tag's name a million characters longer", "<r>\n<item.name>x</item.name" +
             std::string(1000000, 'x') + ">\n</r>", XmlFault::malformed, 2, kLongNameText},
        {"an end tag's name that only differs", "<r>\n<a>\n</b>\n</r>", XmlFault::malformed, 3, "mismatched tag"},
        {"an attribute name one longer", "<r>\n<a " + kLonger + "='1'/></r>", XmlFault::malformed, 2,
         "an attribute name longer than 128 characters"},
        {"names count characters, not bytes", "<r " + Repeat("\xC3\xA9", kBound) + "='1'>\n<" +
             Repeat("\xE4\xB8\xAD", kBound + 1) + "/></r>", XmlFault::malformed, 2, kLongNameText},
        {"a class name that is not ASCII", "<r>\n<a class_id='0' class_name='K\xC3\xA9'/></r>", XmlFault::malformed,
         2, "a class name that is not ASCII"},
        {"an ASCII class name", "<r>\n<a class_id='0' class_name='Kind'/></r>", XmlFault::none, 0, ""},
        // Texts and attributes no field holds, found where the parser hands them over.
        {"a text as long as any field holds, in characters",
         "<r>\n<a>" + Repeat("\xC3\xA9", kMaxXmlTextCharacters) + "</a></r>", XmlFault::none, 0, ""},
        {"a text one character longer, after a reference",
         "<r>\n<a>&amp;\n" + std::string(kMaxXmlTextCharacters - 1, 'n') + "</a></r>", XmlFault::malformed, 3,
         "a text longer than 196608 characters"},
        {"a text of 16 million characters", "<r>\n<a>" + std::string(16000000, 'n') + "</a></r>",
         XmlFault::malformed, 2, "a text longer than 196608 characters"},
        {"an attribute value one longer", "<r>\n<a v='" + std::string(kMaxXmlTextCharacters + 1, 'n') + "'/></r>",
         XmlFault::malformed, 2, "an attribute value longer than 196608 characters"},
        {"an attribute value as long, in characters of four bytes",
         "<r>\n<a v='" + Repeat("\xF0\x9F\x98\x80", kMaxXmlTextCharacters) + "'/></r>", XmlFault::none, 0, ""},
        {"one longer, in characters of two bytes",
         "<r>\n<a v='" + Repeat("\xC3\xA9", kMaxXmlTextCharacters + 1) + "'/></r>", XmlFault::malformed, 2,
         "an attribute value longer than 196608 characters"},
        {"a text one longer, in characters of three bytes, in pieces",
         "<r>\n<a>" + Repeat("\xE4\xB8\xAD\n", kMaxXmlTextCharacters / 2) + "x</a></r>", XmlFault::malformed,
         2 + kMaxXmlTextCharacters / 2, "a text longer than 196608 characters"},
        {"as many attributes as the bound", "<r>\n<a" + Attributes(kMaxXmlAttributes) + "/></r>", XmlFault::none, 0,
         ""},
        {"one attribute more", "<r>\n<a" + Attributes(kMaxXmlAttributes + 1) + "/></r>", XmlFault::malformed, 2,
         "a tag with more than 16 attributes"},
        {"a million attributes", "<r>\n<a" + Attributes(1000000) + "/></r>", XmlFault::malformed, 2,
         "a tag with more than 16 attributes"},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBF" + kDoc, XmlFault::none, 0, ""},
        {"UTF-8 declared in lower case", "<?xml version='1.0' encoding='utf-8'?><r/>", XmlFault::none, 0, ""},
        {"another encoding declared", "<?xml version='1.0' encoding='ISO-8859-1'?>\n<r/>", XmlFault::malformed, 1,
         "text declared in an encoding other than UTF-8"},
        {"UTF-16 declared in UTF-8 bytes", "<?xml version='1.0' encoding='UTF-16'?>\n<r/>", XmlFault::malformed, 1,
         ""},
        {"UTF-16 with its byte order mark", "\xFF\xFE" + Widened(kDoc, 2, false), XmlFault::malformed, 1, kNotUtf8},
        {"UTF-16 big endian", "\xFE\xFF" + Widened(kDoc, 2, true), XmlFault::malformed, 1, kNotUtf8},
        {"UTF-16 without a byte order mark", Widened(kDoc, 2, false), XmlFault::malformed, 1, kNotUtf8},
        {"UTF-32 with its byte order mark", Widened("\xEF\xBB\xBF" + kDoc, 4, false), XmlFault::malformed, 1,
         kNotUtf8},
        {"a Latin-1 byte on line 3", "<r>\n<a>\n\xFC</a></r>", XmlFault::malformed, 3, kNotUtf8},
        {"a NUL byte", std::string("<r>\n\0</r>", 9), XmlFault::malformed, 2, kNotUtf8},
        // The program's writer puts a name's controls into the file as they are.
        {"controls and U+FFFF in a text and a value", "<r a='\x01'>\n<a>esc\x1b[31m bell\a \xEF\xBF\xBF</a></r>",
         XmlFault::none, 0, ""},
        {"a replacement character spelled out", "<r>\xEF\xBF\xBD</r>", XmlFault::none, 0, ""},
        {"an entity no document type declares", "<r>\n<a>&e;</a></r>", XmlFault::malformed, 2, ""},
        {"cut short", "<r>\n<a>", XmlFault::malformed, 2, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const XmlFault fault = GuardSettingsXml(c.xml);
        EXPECT_EQ(fault.kind, c.kind) << fault.what;
        EXPECT_EQ(fault.line, c.line);
        if (!c.text.empty()) {
            EXPECT_EQ(fault.what, c.text);
        }
    }
}

namespace {

// One element of a file the program wrote, whose tags are plain: the offsets of the
// names in its start and end tags (endName npos for an empty element), its name's
// length, its depth (the root's is 1) and the offset just past its start tag.
struct Element {
    size_t startName;
    size_t endName;
    size_t length;
    unsigned depth;
    size_t pastStart;
};

std::vector<Element> ElementsOf(const std::string& xml) {
    std::vector<Element> elements;
    std::vector<size_t> open;
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const size_t close = xml.find('>', at);
        if (xml[at + 1] == '?' || xml[at + 1] == '!') {
            continue;
        }
        if (xml[at + 1] == '/') {
            elements[open.back()].endName = at + 2;
            open.pop_back();
            continue;
        }
        const size_t nameEnd = xml.find_first_of(" \t\r\n/>", at + 1);
        elements.push_back({at + 1, std::string::npos, nameEnd - at - 1, static_cast<unsigned>(open.size() + 1),
                            close + 1});
        if (xml[close - 1] != '/') {
            open.push_back(elements.size() - 1);
        }
    }
    return elements;
}

// xml with the names of element e replaced by name, in its start tag, its end tag or both.
enum Where { kStart = 1, kEnd = 2, kBoth = 3 };
std::string Renamed(const std::string& xml, const Element& e, const std::string& name, int where) {
    const bool start = (where & kStart) != 0;
    const bool end = (where & kEnd) != 0 && e.endName != std::string::npos;
    std::string text;
    text.reserve(xml.size() + 2 * name.size());
    text.append(xml, 0, e.startName);
    text.append(start ? name : xml.substr(e.startName, e.length));
    if (!end) {
        return text.append(xml, e.startName + e.length);
    }
    text.append(xml, e.startName + e.length, e.endName - e.startName - e.length);
    return text.append(name).append(xml, e.endName + e.length);
}

// The name of e lengthened to length characters with copies of filler (one character),
// so that it starts as the name the reader expects there.
std::string LongerName(const std::string& xml, const Element& e, size_t length, const std::string& filler = "x") {
    return xml.substr(e.startName, e.length) + Repeat(filler, length - e.length);
}

// A component of the program and what reads its files.
struct Reader {
    const char* file;  // the fixture it wrote
    std::function<bool(const std::string&)> load;
    // Null for a component that does not import. Returns whether the import was
    // read; checks that a refused one changed nothing.
    std::function<bool(const std::string&, std::wstring& error)> import;
};

template <class T>
bool LoadAs(const std::string& path) {
    T component;
    return component.Load(path);
}

template <class T>
bool ImportAs(const std::string& path, std::wstring& error) {
    T component;
    const bool read = component.Import(path);
    if (!read) {
        EXPECT_FALSE(component.IsNeedSave());
        error = component.GetLastError();
    }
    return read;
}

const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"general-golden.xml", LoadAs<GeneralConfigLocal>, nullptr},
        {"dissect-golden.xml", LoadAs<DissectConfigLocal>, nullptr},
        {"proto-old.xml", LoadAs<ProtoConfigLocal>, nullptr},
        {"event-golden.xml", LoadAs<EventSettingLocal>, nullptr},
        {"advevt-golden.xml", LoadAs<AdvEventConfigLocal>, nullptr},
        {"component-golden.xml", LoadAs<ComponentConfigLocal>, nullptr},
        {"graph-golden.xml", LoadAs<GraphConfigLocal>, ImportAs<GraphConfigLocal>},
        {"filter-golden.xml", LoadAs<FilterConfigLocal>, ImportAs<FilterConfigLocal>},
        {"nametable-golden.xml", LoadAs<NameTableLocal>, ImportAs<NameTableLocal>},
        {"sevt-golden.xml", LoadAs<StatEventConfigLocal>, ImportAs<StatEventConfigLocal>},
        {"pevt-golden.xml", LoadAs<PktEventConfigLocal>, ImportAs<PktEventConfigLocal>},
    };
    return readers;
}

// How the documents of one component fared.
struct Tally {
    size_t refused = 0;  // by the guard
    size_t passed = 0;   // by the guard, then given to the archive
    size_t read = 0;     // of those, read whole by Load
};

// Feeds doc to the component's Load and Import. What the guard passes, the archive
// reads (whatever it then makes of it) without a fault, which the sanitized build
// checks. What it refuses, both refuse with its reason at its line, before the archive
// sees it; one refused document in eight is fed, the file system being the cost.
void Feed(const Reader& reader, const std::string& dir, const std::string& doc, const std::string& what,
          Tally& tally) {
    SCOPED_TRACE(what);
    const XmlFault fault = GuardSettingsXml(doc);
    if (fault.kind != XmlFault::none && tally.refused++ % 8 != 0) {
        return;
    }
    const std::string path = dir + "input.xml";
    // Written anew, not truncated: ext4 flushes a file truncated and written again.
    std::filesystem::remove(path);
    WriteFile(path, doc);
    const bool loaded = reader.load(path);
    if (fault.kind != XmlFault::none) {
        EXPECT_FALSE(loaded);
        const wxString cause = wxString::Format("It is damaged at line %zu: %s.", fault.line, fault.what);
        EXPECT_EQ(ConfigArchive::LastReport().cause, cause) << fault.what;
    } else {
        ++tally.passed;
        tally.read += loaded;
    }
    if (reader.import) {
        std::wstring error;
        const bool imported = reader.import(path, error);
        if (fault.kind != XmlFault::none) {
            EXPECT_FALSE(imported);
            EXPECT_NE(error.find(Utf8ToWide(fault.what)), std::wstring::npos) << error;
        }
    }
}

// Each element of a written file renamed in its start tag, its end tag or both, to
// its own name lengthened to the bound and one past it (in one-byte and three-byte
// characters); an attribute named at the bound and past it; and elements nested
// below it up to the depth limit and one past it.
std::vector<std::pair<std::string, std::string>> EdgeDocuments(const std::string& xml) {
    std::vector<std::pair<std::string, std::string>> docs;
    const std::vector<Element> elements = ElementsOf(xml);
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        const std::string at = "element " + std::to_string(i) + " ";
        for (const size_t length : {kBound, kBound + 1}) {
            for (const auto& [where, place] : {std::pair{kStart, "start"}, {kEnd, "end"}, {kBoth, "both"}}) {
                if (where != kStart && e.endName == std::string::npos) {
                    continue;
                }
                const std::string named = at + place + " named " + std::to_string(length);
                docs.emplace_back(named, Renamed(xml, e, LongerName(xml, e, length), where));
            }
            docs.emplace_back(at + "named in CJK " + std::to_string(length),
                              Renamed(xml, e, LongerName(xml, e, length, "\xE4\xB8\xAD"), kBoth));
            std::string attribute = xml;
            attribute.insert(e.startName + e.length, " " + std::string(length, 'a') + "=\"1\"");
            docs.emplace_back(at + "with an attribute named " + std::to_string(length), attribute);
        }
        if (e.endName != std::string::npos) {
            for (const unsigned depth : {kMaxXmlNesting, kMaxXmlNesting + 1}) {
                std::string nested = xml;
                const size_t below = depth - e.depth;
                nested.insert(e.pastStart, Repeat("<x>", below) + Repeat("</x>", below));
                docs.emplace_back(at + "nesting to " + std::to_string(depth), nested);
            }
        }
    }
    return docs;
}

// The whole file under other document types, encodings and byte order marks, and
// with 100,000 levels behind document types the archive's reader would skip.
std::vector<std::pair<std::string, std::string>> WholeFileDocuments(const std::string& xml) {
    std::vector<std::pair<std::string, std::string>> docs;
    const std::string kDoctype = "<!DOCTYPE boost_serialization>";
    const size_t doctype = xml.find(kDoctype);
    const std::vector<Element> elements = ElementsOf(xml);
    const size_t rootInside = elements.at(0).pastStart;
    const std::string deep = Repeat("<a>", 100000) + Repeat("</a>", 100000);
    for (const char* type : {"<!DOCTYPE boost_serialization'>", "<!DOCTYPE boost_serialization\">",
                             "<!DOCTYPE boost_serialization [ ]>", "<!DOCTYPE boost_serialization ]>",
                             "<!DOCTYPE boost_serialization [<!ENTITY e \"x\">]>",
                             "<!DOCTYPE boost_serialization SYSTEM \"it's [\">",
                             "<!DOCTYPE boost_serialization PUBLIC '-//x' \"y'\">", "<!DOCTYPE boost_serialization>>",
                             "<!DOCTYPE boost_serialization[>", ""}) {
        std::string typed = xml;
        typed.replace(doctype, kDoctype.size(), type);
        docs.emplace_back(std::string("document type ") + type, typed);
        typed.insert(rootInside + std::string(type).size() - kDoctype.size(), deep);
        docs.emplace_back(std::string("100,000 deep behind document type ") + type, typed);
    }
    const std::string kDeclared = "encoding=\"UTF-8\"";
    for (const char* encoding : {"utf-8", "UTF-16", "ISO-8859-1", "US-ASCII", "UTF-8\" encoding=\"UTF-16"}) {
        std::string declared = xml;
        declared.replace(xml.find(kDeclared), kDeclared.size(), std::string("encoding=\"") + encoding + "\"");
        docs.emplace_back(std::string("declared ") + encoding, declared);
    }
    docs.emplace_back("UTF-8 byte order mark", "\xEF\xBB\xBF" + xml);
    docs.emplace_back("UTF-16 little endian with its mark", "\xFF\xFE" + Widened(xml, 2, false));
    docs.emplace_back("UTF-16 big endian with its mark", "\xFE\xFF" + Widened(xml, 2, true));
    docs.emplace_back("UTF-16 without a mark", Widened(xml, 2, false));
    docs.emplace_back("UTF-32 with its mark", Widened("\xEF\xBB\xBF" + xml, 4, false));
    docs.emplace_back("a byte order mark after the declaration",
                      std::string(xml).insert(xml.find('\n') + 1, "\xEF\xBB\xBF"));
    return docs;
}

}  // namespace

// Every component's real Load and Import over documents at the guard's edges, made
// from the file the component writes. Each kind of document reaches the archive in
// some of them, and some of those are read whole.
TEST(SettingsXmlGuard, EveryDocumentItPassesIsReadByTheArchiveWithoutAFault) {
    TempDir dir;
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.file);
        const std::string xml = ReadFile(FixturePath(reader.file));
        ASSERT_TRUE(reader.load(FixturePath(reader.file)));
        ASSERT_EQ(GuardSettingsXml(xml).kind, XmlFault::none);
        Tally tally;
        for (const auto& [what, doc] : EdgeDocuments(xml)) {
            Feed(reader, dir.Path(), doc, what, tally);
        }
        for (const auto& [what, doc] : WholeFileDocuments(xml)) {
            Feed(reader, dir.Path(), doc, what, tally);
        }
        EXPECT_GT(tally.refused, 0u);
        EXPECT_GT(tally.passed, 0u);
        EXPECT_GT(tally.read, 0u);
        std::printf("%s: %zu refused by the guard, %zu passed, %zu of them read whole\n", reader.file,
                    tally.refused, tally.passed, tally.read);
    }
}

// A name a million characters long, in the start tag or the end tag of any element of
// the files the fault was found in, is refused as too long: the archive's own check
// read as far past the name it expected as the file's name was long.
TEST(SettingsXmlGuard, AMillionCharacterNameIsRefusedAtEveryElement) {
    for (const char* file : {"nametable-golden.xml", "general-golden.xml", "filter-golden.xml"}) {
        SCOPED_TRACE(file);
        const std::string xml = ReadFile(FixturePath(file));
        const std::vector<Element> elements = ElementsOf(xml);
        for (size_t i = 0; i < elements.size(); ++i) {
            SCOPED_TRACE(i);
            const Element& e = elements[i];
            const std::string name = LongerName(xml, e, e.length + 1000000);
            // In both tags the start tag is met first, as in the start tag alone.
            for (const Where where : {kStart, kEnd}) {
                if (where != kStart && e.endName == std::string::npos) {
                    continue;
                }
                const XmlFault fault = GuardSettingsXml(Renamed(xml, e, name, where));
                EXPECT_EQ(fault.what, "an element name longer than 128 characters") << where;
            }
        }
    }
}

// The three files of the report, each with one end tag carrying a million more
// characters: the program started with a crash before any window. Now each is named
// unread with its reason at start, kept aside byte for byte, the others load, and an
// import of the same file is refused before anything changes.
TEST(SettingsXmlGuard, AMillionCharacterEndTagIsRefusedAtStartAndOnImport) {
    const struct {
        const char* fixture;
        const char* name;  // in the configuration folder
        const char* tag;   // the end tag lengthened
    } kFiles[] = {
        {"nametable-golden.xml", "nametable.xml", "</item.name"},
        {"general-golden.xml", "general.xml", "</m_defaultPath"},
        {"filter-golden.xml", "filter.xml", "</m_name"},
    };
    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.name);
        TempDir dir;
        std::string bytes = ReadFile(FixturePath(f.fixture));
        const size_t tag = bytes.find(f.tag);
        ASSERT_NE(tag, std::string::npos);
        bytes.insert(tag + std::strlen(f.tag), std::string(1000000, 'x'));
        const size_t line = 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + tag, '\n'));
        const std::string path = dir.Path() + "config/" + f.name;
        WriteFile(path, bytes);
        {
            ConfigManagerLocal manager;
            manager.SetBaseDir(dir.Path());
            manager.LoadAll();
            const auto& unread = manager.GetUnreadFiles();
            ASSERT_EQ(unread.size(), 1u);
            EXPECT_EQ(unread[0].path, path);
            EXPECT_EQ(unread[0].reason,
                      wxString::Format("It is damaged at line %zu: an element name longer than 128 characters.", line));
            EXPECT_EQ(ReadFile(unread[0].keptAs), bytes);
        }
        const std::string exchange = dir.Path() + "exchange.xml";
        WriteFile(exchange, bytes);
        const wxString reason = wxString::Format(
            "\"%s\" is damaged at line %zu: an element name longer than 128 characters.", exchange, line);
        std::unique_ptr<ExchangeConfig> component;
        if (std::string(f.name) == "nametable.xml") {
            component = std::make_unique<NameTableLocal>();
        } else if (std::string(f.name) == "filter.xml") {
            component = std::make_unique<FilterConfigLocal>();
        } else {
            EXPECT_FALSE(GeneralConfigLocal().Load(exchange));
            EXPECT_EQ(ConfigArchive::LastReport().reason, reason);
            continue;
        }
        const std::string before = Saved(*component);
        EXPECT_FALSE(component->Import(exchange));
        EXPECT_EQ(wxString(component->GetLastError()), reason);
        EXPECT_EQ(Saved(*component), before);
        EXPECT_FALSE(component->IsNeedSave());
    }
}
