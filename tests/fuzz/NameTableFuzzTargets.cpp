/*
 * Checks that two readers of a name table file agree, by giving both the same text and comparing
 * what a merge of each result keeps. NameTableTarget runs Outcome twice: on the raw bytes, and on
 * the text that NameTableSpelling makes by editing a file Save wrote. The same bytes steer that
 * second text through Recipe, which picks the base, the number of edits and the details of each.
 * Outcome compares only when the written form takes the text, and Disagree aborts the process on a
 * difference. The bases are built once per process and shared, so each spelling edits a copy.
 */
#include "tests/fuzz/NameTableFuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "basekit/text/Utf8Codec.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/NameTableWrittenForm.h"
#include "probecore/config/SettingsXmlGuard.h"
#include "tests/fuzz/FuzzFolder.h"

namespace fuzz {
namespace {

// What a merge of read into an empty table keeps, as one text: each table's entries,
// the counts and the entries named as left out.
std::string Kept(NameTableLocal& read) {
    // Starts empty on each call, so the text depends on read alone.
    NameTableLocal table;
    ImportCounts counts;
    table.MergeImport(std::string(), read, counts);
    std::string kept;
    for (const EntryNameType kind : {ENTRY_NAME_PHYSICAL, ENTRY_NAME_IP}) {
        kept += kind == ENTRY_NAME_PHYSICAL ? "physical:\n" : "IP:\n";
        for (const EntryName& item : table.GetEntries(kind)) {
            kept += WideToUtf8(item.entry) + " = " + WideToUtf8(item.name) + " / " +
                    std::to_string(item.color) + "\n";
        }
    }
    // The counts are part of the text, so readers that keep the same entries but count a refused
    // or invalid one differently still compare unequal.
    kept += "added " + std::to_string(counts.added) + ", replaced " + std::to_string(counts.replaced) +
            ", refused " + std::to_string(counts.refused) + ", invalid " + std::to_string(counts.invalid) +
            "\n";
    // The character goes in as its number, since it may be one that does not show: U+200B reads as
    // 8203.
    for (const LeftOutEntry& entry : counts.leftOut) {
        kept += "left out " + WideToUtf8(entry.key) + " " + std::to_string(entry.why) + " " +
                std::to_string(static_cast<unsigned>(entry.character)) + " at " +
                std::to_string(entry.position) + "\n";
    }
    return kept;
}

// Prints at most 4000 bytes of the file, fewer if it holds a null byte, where %s stops. Since it
// does not return, Outcome can go on after a call as if the readers had agreed.
[[noreturn]] void Disagree(const std::string& xml, const std::string& what) {
    std::fprintf(stderr, "the two readers answer this file differently: %s\n%.4000s\n", what.c_str(),
                 xml.c_str());
    std::abort();
}

// The comparison runs one way: the archive may read a file that the written form does not take,
// giving "archive", but a file the written form takes and the archive refuses, or keeps
// differently, aborts.
std::string Outcome(const std::string& xml) {
    NameTableLocal::WrittenForm written;
    // The guard fills written in the pass that looks for faults, so a file with a fault counts as
    // refused before either table is filled.
    if (GuardSettingsXml(xml, kMaxXmlNesting, &written).kind != XmlFault::none) {
        return "-";
    }
    NameTableLocal byWritten;
    const bool taken = written.Take(byWritten);
    NameTableLocal byArchive;
    ConfigArchive::ReadReport report;
    const bool archived =
        ConfigArchive::ReadArchive("name-table.xml", xml, byArchive, report, nullptr, nullptr);
    if (!taken) {
        return archived ? "archive" : "-";
    }
    if (!archived) {
        Disagree(xml, "the archive refuses it: " + report.cause.utf8_string());
    }
    // Both tables go through the same merge, so only a difference that changes its result counts.
    const std::string keptByWritten = Kept(byWritten);
    const std::string keptByArchive = Kept(byArchive);
    if (keptByWritten != keptByArchive) {
        Disagree(xml, "the written form keeps\n" + keptByWritten + "the archive\n" + keptByArchive);
    }
    return "written";
}

// Tables as Save writes them, the bases a spelling starts from: both lists; an empty
// physical one; names at the bound of what is read (800 characters, 801), holding a
// character no name may hold, markup, and characters beyond the first plane.
const std::vector<std::string>& Bases() {
    // Built at the first call. The folder is removed when the initializer ends, by which time the
    // texts are held in memory.
    static const std::vector<std::string> bases = [] {
        const FuzzFolder dir("nametable");
        const std::string path = dir.Path() + "base.xml";
        std::vector<std::string> texts;
        // Saves a table of these entries and reads the file back as bytes, so a base has exactly
        // the spelling of Save. Each call uses the same path and so has to read before the next
        // one saves.
        const auto add = [&](const std::vector<std::pair<EntryNameType, EntryName>>& entries) {
            NameTableLocal table;
            for (const auto& [kind, item] : entries) {
                table.AddEntry(kind, item, false);
            }
            table.Save(path);
            std::ifstream in(path, std::ios::binary);
            texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        // The quoted name needs escapes in XML, the blanks around "spaced" must survive alike in
        // both readers, and 4294967295 is the largest 32-bit color.
        add({{ENTRY_NAME_PHYSICAL, {L"00:1a:2b:3c:4d:5e", L"Router \u00fc", 16711680}},
             {ENTRY_NAME_IP, {L"10.0.0.1", L"gw <&> \"q\" 'a'", 65280}},
             {ENTRY_NAME_IP, {L"10.0.0.2", L"  spaced  ", 4294967295u}}});
        // No physical entry here. The names mix right-to-left letters, a character of four UTF-8
        // bytes and an e followed by a separate combining accent.
        add({{ENTRY_NAME_IP, {L"10.0.0.1", L"na\u00efve \u05e9\u05dc\u05d5\u05dd \U0001F600", 7}},
             {ENTRY_NAME_IP, {L"192.168.1.20", L"e\u0301", 1}}});
        // The last name breaks two rules at once: it has 500 + 1 + 400 = 901 characters and holds
        // U+200B at index 500. The readers must therefore also agree on the reason and position
        // they report.
        add({{ENTRY_NAME_PHYSICAL, {L"02:00:00:00:00:01", std::wstring(800, L'n'), 0}},
             {ENTRY_NAME_PHYSICAL, {L"02:00:00:00:00:02", std::wstring(801, L'n'), 0}},
             {ENTRY_NAME_IP, {L"10.0.0.3", L"ab\u200bc", 2}},
             {ENTRY_NAME_IP,
              {L"10.0.0.4", std::wstring(500, L'x') + L"\u200b" + std::wstring(400, L'e'), 3}}});
        return texts;
    }();
    return bases;
}

// The input read a byte at a time, zeros past its end.
class Recipe {
public:
    // Keeps only the pointer, so the bytes must outlive the recipe.
    Recipe(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Running out of input is no error: an empty input picks base 0 and zero edits, which gives
    // that base unchanged.
    unsigned Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Two bytes make a value from 0 to 65535, and 0 once the input is used up.
    size_t Number() { return Byte() | Byte() << 8; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Offsets of every start tag ("<" and a name).
std::vector<size_t> StartTags(const std::string& xml) {
    // A plain text search, not a parse, so it still gives offsets after an earlier edit has broken
    // the XML.
    std::vector<size_t> tags;
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        if (at + 1 < xml.size() && xml[at + 1] != '/' && xml[at + 1] != '?' && xml[at + 1] != '!') {
            tags.push_back(at);
        }
    }
    return tags;
}

// The name of the start tag at, and the end of its element (past its end tag), or npos.
std::string NameAt(const std::string& xml, size_t at) {
    const size_t end = xml.find_first_of(" \t\n/>", at + 1);
    return xml.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// Takes the first end tag of the same name without counting nesting. An element inside another of
// its own name therefore ends the outer one too, and an empty-element tag reaches to the next such
// end tag.
size_t ElementEnd(const std::string& xml, size_t at) {
    const std::string close = "</" + NameAt(xml, at) + ">";
    const size_t found = xml.find(close, at);
    return found == std::string::npos ? found : found + close.size();
}

// Offsets of the texts between tags that hold more than blanks: [start, end).
std::vector<std::pair<size_t, size_t>> Texts(const std::string& xml) {
    std::vector<std::pair<size_t, size_t>> texts;
    for (size_t at = xml.find('>'); at != std::string::npos; at = xml.find('>', at + 1)) {
        const size_t end = xml.find('<', at + 1);
        if (end == std::string::npos) {
            break;
        }
        // The search meets the '<' at end at the latest, so a run of blanks gives end itself and
        // is skipped. A kept text thus has at least one byte, which the modulo in case 5 of
        // NameTableSpelling needs.
        if (xml.find_first_not_of(" \t\n", at + 1) < end) {
            texts.emplace_back(at + 1, end);
        }
    }
    return texts;
}

// Wraps the number round the list, so 7 among 3 items gives index 1; null for an empty list. The
// pointer leads into among, which must live as long as it is used.
template <class T>
const T* Pick(const std::vector<T>& among, size_t number) {
    return among.empty() ? nullptr : &among[number % among.size()];
}

// The character at text[at], whole, as a reference (decimal or hexadecimal).
std::string Reference(const std::string& xml, size_t& at, bool hex) {
    size_t next = at;
    const char32_t c = NextUtf8(xml, next);
    // The longest decimal reference of a 32-bit value, "&#4294967295;", takes 13 characters and
    // the null.
    char text[24];
    std::snprintf(text, sizeof text, hex ? "&#x%X;" : "&#%u;", static_cast<unsigned>(c));
    // Moves the caller's offset past the character, which tells it how many bytes the reference
    // replaces.
    at = next;
    return text;
}

}  // namespace

std::string NameTableSpelling(const uint8_t* data, size_t size) {
    Recipe recipe(data, size);
    const std::vector<std::string>& bases = Bases();
    std::string xml = bases[recipe.Byte() % bases.size()];
    // Values around the ends of integer types and odd spellings of small ones. 4294967296 is one
    // past 32 bits, 18446744073709551615 is the largest 64-bit value, and 65554 becomes 18 if cut
    // to 16 bits.
    static const char* const kNumbers[] = {
        "0",   "1",  "2",  "17", "18", "19",   "65554", "4294967295", "4294967296", "18446744073709551615",
        "007", "-1", "+1", " 1", "1 ", "&#49;"};
    // Some of these can leave the file well formed, such as a comment between elements; others
    // break it, such as a lone end tag. The last is a no-break space in UTF-8.
    static const char* const kInserts[] = {
        " ",     "\n",        "\t",     "\r",     "<!-- c -->", "<![CDATA[x]]>", "<?pi x?>", "&amp;",
        "&#65;", "&#x1F600;", "&#10;",  "&#13;",  "x",          "<x/>",          "<item/>",  "</item>",
        "'",     "\"",        "&quot;", "&apos;", "&gt;",       "\xC2\xA0"};
    // Zero to five edits, each applied to the result of the one before. The tags are searched anew
    // every time because an edit moves the offsets behind it.
    for (unsigned ops = recipe.Byte() % 6; ops > 0; --ops) {
        const unsigned op = recipe.Byte() % 11;
        const size_t number = recipe.Number();
        const std::vector<size_t> tags = StartTags(xml);
        switch (op) {
            case 0: {  // an attribute's value in single quotes
                std::vector<size_t> values;
                for (size_t at = xml.find("=\""); at != std::string::npos; at = xml.find("=\"", at + 1)) {
                    values.push_back(at + 1);
                }
                if (const size_t* at = Pick(values, number)) {
                    const size_t close = xml.find('"', *at + 1);
                    xml[*at] = '\'';
                    if (close != std::string::npos) {
                        xml[close] = '\'';
                    }
                }
                break;
            }
            case 1: {  // a tag's attributes in another order
                const size_t* at = Pick(tags, number);
                if (at == nullptr) {
                    break;
                }
                const size_t end = xml.find('>', *at);
                const size_t first = xml.find(' ', *at);
                if (first == std::string::npos || end == std::string::npos || first > end) {
                    break;
                }
                const size_t second = xml.find(' ', first + 1);
                if (second == std::string::npos || second > end) {
                    break;
                }
                // The first attribute moved last.
                const std::string attribute = xml.substr(first, second - first);
                // Inserting at the later offset first leaves the earlier one valid. The attribute
                // carries its leading blank, so <a x="1" y="2"> turns into <a y="2" x="1">.
                xml.insert(end, attribute);
                xml.erase(first, attribute.size());
                break;
            }
            case 2:     // an element repeated, before or after itself
            case 3:     // an empty copy of an element, before or after it
            case 4:     // an element left out
            case 10: {  // an element's content gone, as an empty-element tag
                const size_t* at = Pick(tags, number);
                if (at == nullptr) {
                    break;
                }
                const size_t end = ElementEnd(xml, *at);
                if (end == std::string::npos) {
                    break;
                }
                const size_t tagEnd = xml.find('>', *at) + 1;
                const std::string element = xml.substr(*at, end - *at);
                const std::string empty = xml.substr(*at, tagEnd - *at) + "</" + NameAt(xml, *at) + ">";
                // The top bit of the number chooses the side, so 32768 and above put the copy
                // after the element.
                const bool after = (number >> 15) != 0;
                if (op == 2) {
                    xml.insert(after ? end : *at, element);
                } else if (op == 3) {
                    xml.insert(after ? end : *at, empty);
                } else if (op == 4) {
                    xml.erase(*at, end - *at);
                } else {
                    // Drops the '>' of the start tag and closes it in place: <item id="1">x</item>
                    // becomes <item id="1"/>.
                    xml.replace(*at, end - *at, xml.substr(*at, tagEnd - 1 - *at) + "/>");
                }
                break;
            }
            case 5: {  // a character of a text as a reference
                const auto texts = Texts(xml);
                if (const auto* text = Pick(texts, number)) {
                    size_t at = text->first + (number >> 4) % (text->second - text->first);
                    // Steps back from UTF-8 continuation bytes to the lead byte, so that a whole
                    // character is replaced. In "naïve" offset 3 is the second byte of ï; it moves
                    // to 2, and both bytes become &#239; or &#xEF;.
                    while (at > text->first && (static_cast<unsigned char>(xml[at]) & 0xC0) == 0x80) {
                        --at;
                    }
                    size_t next = at;
                    const std::string reference = Reference(xml, next, (number & 1) != 0);
                    xml.replace(at, next - at, reference);
                }
                break;
            }
            case 6: {  // a number changed
                std::vector<size_t> digits;
                for (size_t at = xml.find_first_of("0123456789"); at != std::string::npos;
                     at = xml.find_first_of("0123456789", xml.find_first_not_of("0123456789", at))) {
                    digits.push_back(at);
                }
                if (const size_t* at = Pick(digits, number)) {
                    const size_t end = xml.find_first_not_of("0123456789", *at);
                    xml.replace(*at, end - *at, kNumbers[(number >> 8) % std::size(kNumbers)]);
                }
                break;
            }
            case 7:  // markup, a reference or a character put anywhere
                // The modulo by size + 1 also allows the place behind the last byte.
                xml.insert(number % (xml.size() + 1), kInserts[recipe.Byte() % std::size(kInserts)]);
                break;
            case 8: {  // a text of the input's own, up to a thousand characters and more
                const auto texts = Texts(xml);
                const auto* text = Pick(texts, number);
                if (text == nullptr) {
                    break;
                }
                std::string own;
                for (unsigned length = recipe.Byte() % 32; length > 0; --length) {
                    const char c = static_cast<char>(recipe.Byte());
                    // Only '<' and '&' are escaped, so the text adds no markup of its own, while
                    // control characters and broken UTF-8 pass through as they are.
                    own += c == '<'   ? std::string("&lt;")
                           : c == '&' ? std::string("&amp;")
                                      : std::string(1, c);
                }
                std::string repeated;
                // Repeats 1 to 64 times, or with a number of 4096 or more up to 1 + 63 * 16 = 1009
                // times, so that short inputs can reach names past the 800-character bound.
                for (unsigned times = 1 + recipe.Byte() % 64 * ((number >> 12) != 0 ? 16 : 1); times > 0;
                     --times) {
                    repeated += own;
                }
                xml.replace(text->first, text->second - text->first, repeated);
                break;
            }
            case 9: {  // a blank inside a start tag
                const size_t* at = Pick(tags, number);
                if (at == nullptr) {
                    break;
                }
                const size_t end = xml.find('>', *at);
                // The place before '>' is in the list from the start, so Pick below has something
                // to return even for a tag without blanks.
                std::vector<size_t> places{end};
                for (size_t space = xml.find(' ', *at); space < end; space = xml.find(' ', space + 1)) {
                    places.push_back(space);
                }
                xml.insert(*Pick(places, number >> 8), (number & 1) != 0 ? "\n" : " ");
                break;
            }
            default:
                break;
        }
    }
    return xml;
}

// The second outcome comes from a file derived from Save's own spelling, so bytes that are no XML
// at all still exercise both readers.
std::string NameTableTarget(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    return Outcome(bytes) + " " + Outcome(NameTableSpelling(data, size));
}

}  // namespace fuzz
