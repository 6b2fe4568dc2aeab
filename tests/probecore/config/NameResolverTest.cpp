#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include <map>

#include "ConfigTestSupport.h"
#include "basekit/VaeUtil.h"
#include "probecore/config/NameResolver.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "tests/fuzz/DataFileFuzzTargets.h"

using namespace configtest;

namespace {

class StandInDns : public IDnsNameSource {
public:
    std::string GetName(const std::string& address) override {
        const auto found = m_names.find(address);
        return found == m_names.end() ? std::string() : found->second;
    }
    std::map<std::string, std::string> m_names;
};

// The resolver's tables are loaded once per process, by the first resolver built. Every test
// shares this set-up; the data files are removed right after that first load, so any later
// reading of them would show as missing names.
IConfigManager& Manager() {
    static IConfigManager* manager = [] {
        static TempDir folder;
        WriteFile(folder.Path() + "wellknownip.xml", ReadFile(FixturePath("nametable-wellknownip.xml")));
        WriteFile(folder.Path() + "vendorcode.xml", ReadFile(FixturePath("nametable-vendorcode.xml")));
        auto* built = new fuzz::DataFolderManager(folder.Path());
        NameResolver::SetConfigManager(built);
        NameResolver first;
        std::filesystem::remove(folder.Path() + "wellknownip.xml");
        std::filesystem::remove(folder.Path() + "vendorcode.xml");
        return built;
    }();
    return *manager;
}

class NameResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        INameTable& table = *Manager().GetNameTable();
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"224.0.0.1", L"Mine", 0}, true), RESULT_OK);
        ASSERT_EQ(table.AddEntry(ENTRY_NAME_PHYSICAL, {L"0a:0b:0c:00:00:01", L"Box", 0}, true), RESULT_OK);
        m_dns.m_names = {
            {"10.1.1.1", "host.example"}, {"224.0.0.251", "dns-name"}, {"12:34:56:78:9a:bc", "x"},
            {"10.3.3.3", "b\xC3\xBCro.test"}, {"10.4.4.4", "caf\xE9.test"}, {"10.5.5.5", "caf\xEF\xBF\xBD.test"},
            {"10.77.0.8", "www\\.bank.com"}, {"10.77.0.9", "www.bank.com"}};
    }
    void TearDown() override {
        INameTable& table = *Manager().GetNameTable();
        table.DeleteEntry(ENTRY_NAME_IP, L"224.0.0.1");
        table.DeleteEntry(ENTRY_NAME_PHYSICAL, L"0a:0b:0c:00:00:01");
        Manager().GetGeneralConfig()->SetResolution(true);
    }

    StandInDns m_dns;
};

struct Case {
    int kind;
    const char* address;
    const wchar_t* shown;
};

// Name table, then well-known IP or vendor, then DNS for IP, else the text itself.
constexpr Case kCases[] = {
    {ENTRY_NAME_IP, "224.0.0.1", L"Mine"},         // the name table wins over a well-known name
    {ENTRY_NAME_IP, "224.0.0.251", L"mDNS"},       // well-known wins over DNS
    {ENTRY_NAME_IP, "224.0.0.2", L"All Routers"},  // after the reserved entries of the file
    {ENTRY_NAME_IP, "10.9.9.9", L"later"},         // a later entry of the file replaces
    {ENTRY_NAME_IP, "10.1.1.1", L"host.example"},  // DNS
    {ENTRY_NAME_IP, "10.2.2.2", L"10.2.2.2"},      // no source knows it
    {ENTRY_NAME_IP, "10.3.3.3", L"b\u00FCro.test"},  // names from packets are UTF-8
    // A Latin-1 byte shows in place, written out: it used to show as U+FFFD, like a
    // real one (the name was once lost altogether).
    {ENTRY_NAME_IP, "10.4.4.4", L"caf\\xe9.test"},
    // A real U+FFFD, which IDNA disallows in a name, is written out too, apart from the byte.
    {ENTRY_NAME_IP, "10.5.5.5", L"caf\\ufffd.test"},
    // The labels "www.bank" + "com" and "www" + "bank" + "com" (the top-host legend
    // showed both as "www.bank.com").
    {ENTRY_NAME_IP, "10.77.0.8", L"www\\.bank.com"},
    {ENTRY_NAME_IP, "10.77.0.9", L"www.bank.com"},
    {ENTRY_NAME_IP, "E", L"E"},
    {ENTRY_NAME_PHYSICAL, "0a:0b:0c:00:00:01", L"Box"},  // the name table wins over the vendor
    {ENTRY_NAME_PHYSICAL, "0a:0b:0c:12:34:56", L"Vendor:12:34:56"},
    {ENTRY_NAME_PHYSICAL, "0A:0B:0C:12:34:56", L"Vendor:12:34:56"},    // the address side is lower-cased
    {ENTRY_NAME_PHYSICAL, "aa:bb:cc:12:34:56", L"aa:bb:cc:12:34:56"},  // the file side is not
    // Read on past the entry without a name, "0d:0e:0f", which is left out.
    {ENTRY_NAME_PHYSICAL, "11:22:33:44:55:66", L"After the entry without a name:44:55:66"},
    {ENTRY_NAME_PHYSICAL, "0d:0e:0f:44:55:66", L"0d:0e:0f:44:55:66"},
    {ENTRY_NAME_PHYSICAL, "12:34:56:78:9a:bc", L"12:34:56:78:9a:bc"},  // DNS only names IP addresses
    {ENTRY_NAME_PHYSICAL, "0a:0b:0c:12", L"0a:0b:0c:12"},              // short texts have no vendor
    {ENTRY_NAME_PHYSICAL, "0a:0b:0c", L"0a:0b:0c"},
    {ENTRY_NAME_PHYSICAL, "", L""},
    {ENTRY_NAME_PHYSICAL, "224.0.0.251", L"224.0.0.251"},  // well-known names only IP texts
    {2, "224.0.0.251", L"224.0.0.251"},                    // neither kind: the text
    {2, "10.1.1.1", L"10.1.1.1"},
};

// "00:1a:2b": three octets as the MAC text writes them.
bool IsVendorKey(const std::string& key) {
    const uint8_t mac[6] = {0, 0, 0, 0, 0, 0};
    const std::string form = VaeUtil::ToMacAddress(mac).substr(0, 8);
    if (key.size() != form.size()) {
        return false;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        const bool hex = (key[i] >= '0' && key[i] <= '9') || (key[i] >= 'a' && key[i] <= 'f');
        if (form[i] == '0' ? !hex : key[i] != form[i]) {
            return false;
        }
    }
    return true;
}

// A dotted IPv4 text exactly as the IPv4 text writes it.
bool IsIpText(const std::string& text) {
    unsigned a, b, c, d;
    char rest;
    if (sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255) {
        return false;
    }
    const uint8_t bytes[4] = {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
    return VaeUtil::ToIPv4Address(bytes) == text;
}

TEST_F(NameResolverTest, SourcesAreAskedInOrder) {
    const NameResolver resolver(&m_dns);
    for (const Case& c : kCases) {
        EXPECT_EQ(resolver.GetName(static_cast<EntryNameType>(c.kind), c.address), wxString(c.shown))
            << "kind " << c.kind << ", " << c.address;
    }
}

TEST_F(NameResolverTest, AddressValuesResolveByKind) {
    const NameResolver resolver(&m_dns);
    const uint8_t mac[6] = {0x0a, 0x0b, 0x0c, 0x12, 0x34, 0x56};
    const uint8_t ip[4] = {10, 1, 1, 1};
    const uint8_t ipv6[16] = {0xfe, 0x80};
    EXPECT_EQ(resolver.GetName(Address(Address::MAC, mac)), "Vendor:12:34:56");
    EXPECT_EQ(resolver.GetName(Address(Address::IPV4, ip)), "host.example");
    EXPECT_EQ(resolver.GetName(Address(Address::IPV6, ipv6)), "N/A");
    EXPECT_EQ(resolver.GetName(Address(Address::NONE, "E")), "N/A");
    EXPECT_EQ(resolver.GetName(Address()), "N/A");
}

TEST_F(NameResolverTest, SwitchesAndEditsActAtOnce) {
    NameResolver resolver(&m_dns);
    Manager().GetGeneralConfig()->SetResolution(false);
    EXPECT_EQ(resolver.GetName(ENTRY_NAME_IP, "224.0.0.1"), "224.0.0.1");
    EXPECT_EQ(resolver.GetName(ENTRY_NAME_PHYSICAL, "0a:0b:0c:12:34:56"), "0a:0b:0c:12:34:56");
    Manager().GetGeneralConfig()->SetResolution(true);
    EXPECT_EQ(resolver.GetName(ENTRY_NAME_IP, "224.0.0.1"), "Mine");

    ASSERT_EQ(Manager().GetNameTable()->DeleteEntry(ENTRY_NAME_IP, L"224.0.0.1"), RESULT_OK);
    EXPECT_EQ(resolver.GetName(ENTRY_NAME_IP, "224.0.0.1"), "All Systems");

    resolver.SetDnsObj(nullptr);
    EXPECT_EQ(resolver.GetName(ENTRY_NAME_IP, "10.1.1.1"), "10.1.1.1");
}

// The data files are gone since the first resolver was built: a later one shares its tables.
TEST_F(NameResolverTest, TablesAreLoadedOncePerProcess) {
    ASSERT_FALSE(Exists(Manager().GetConfigDir() + "vendorcode.xml"));
    const NameResolver second;
    EXPECT_EQ(second.GetName(ENTRY_NAME_PHYSICAL, "0a:0b:0c:00:00:02"), "Vendor:00:00:02");
    EXPECT_EQ(second.GetName(ENTRY_NAME_IP, "224.0.0.251"), "mDNS");
}

// The shipped files are in the form the resolver reads: keys as the MAC and IPv4 texts are
// written, no key twice, none of the keys the hash maps reserve.
TEST(NameResolverData, ShippedFilesHaveTheResolverForm) {
    struct File {
        const char* name;
        bool (*isKey)(const std::string&);
        size_t atLeast;
        std::map<std::wstring, std::wstring> samples;
    };
    const File files[] = {
        {"vendorcode.xml",
         IsVendorKey,
         30000,
         {{L"00:00:0c", L"Cisco Systems, Inc"}, {L"00:50:56", L"VMware, Inc."}}},
        {"wellknownip.xml",
         IsIpText,
         20,
         {{L"224.0.0.251", L"mDNS"}, {L"255.255.255.255", L"Limited Broadcast"}}},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        wxXmlDocument document;
        ASSERT_TRUE(document.Load(std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/" + file.name));
        std::map<std::wstring, std::wstring> names;
        for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE) {
                continue;
            }
            wxString entry, name;
            ASSERT_TRUE(child->GetAttribute("entry", &entry));
            ASSERT_TRUE(child->GetAttribute("name", &name)) << entry;
            EXPECT_TRUE(file.isKey(entry.ToStdString())) << entry;
            EXPECT_FALSE(name.empty()) << entry;
            EXPECT_TRUE(names.emplace(entry.ToStdWstring(), name.ToStdWstring()).second) << entry;
        }
        EXPECT_GE(names.size(), file.atLeast);
        for (const auto& [entry, name] : file.samples) {
            EXPECT_EQ(names[entry], name);
        }
    }
}

// A vendor file of 150,000 nested elements crashed every start (freeing the parsed
// tree recursed once per level), and so did one whose internal subset held a quote in
// a comment or a processing instruction (the nesting check passed over the rest of the
// file); a 300 MB one kept the window away for half a minute, one of 15 MB with one
// long attribute value or 500,000 attributes for minutes (the file was parsed in small
// pieces, each attribute appended at the end of a list), and one that is a pipe was
// passed over unnamed. 1.5 million distinct elements in one entry cost seconds of CPU,
// and a million distinct attributes of one tag too: the parser keeps each new name.
// Each is now read, or refused with its reason at the first name the file does not
// have, before a tree of it could grow; the program never writes it, so its bytes stay.
// Each load runs in a child whose work is bounded (BoundChild). The shapes are a
// megabyte here, which gives the same reasons: what each costs at the largest a data
// file may be is measured against expat's own parse in bench/DataFileBench.cpp.
TEST(NameResolverData, DataFilesThatCannotBeReadAreNamedWithTheirReason) {
    const std::string kEntry = "<ip entry=\"192.0.2.1\" name=\"Doc\"/>\n";
    const std::string kSound =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<wellknownip>\n" + kEntry + "</wellknownip>\n";
    std::string deep;
    for (int i = 0; i < 200000; ++i) {
        deep += "<v>";
    }
    const std::string kHead = "<?xml version=\"1.0\"?>";
    // One element of about `bytes` with one long value, or with `count` attributes.
    const auto longValue = [&](size_t bytes) {
        return kHead + "<wellknownip>" + kEntry + "<ip entry=\"192.0.2.2\" name=\"" + std::string(bytes, 'x') +
               "\"/></wellknownip>";
    };
    const auto attributes = [&](size_t count, size_t width) {
        std::string text = kHead + "<wellknownip>" + kEntry + "<ip entry=\"192.0.2.2\" name=\"x\"";
        for (size_t i = 0; i < count; ++i) {
            const std::string number = std::to_string(i);
            text += " a" + number + "=\"" + std::string(width > number.size() ? width - number.size() : 0, '0') +
                    number + "\"";
        }
        return text + "/></wellknownip>";
    };
    // As many distinct names as a megabyte holds: elements, made by piece(i), after head
    // and before tail.
    const auto filled = [&](const std::string& head, const auto& piece, const std::string& tail) {
        std::string text = head;
        for (size_t i = 0;; ++i) {
            const std::string next = piece(i);
            if (text.size() + next.size() + tail.size() > (size_t{1} << 20)) {
                break;
            }
            text += next;
        }
        return text + tail;
    };
    const auto element = [](size_t i) { return "<e" + std::to_string(i) + "/>"; };
    const auto attribute = [](size_t i) { return " a" + std::to_string(i) + "=''"; };
    const auto entryWithAttribute = [](size_t i) {
        return "<ip entry='192.0.2.9' name='n' a" + std::to_string(i) + "=''/>";
    };
    // The attributes of one tag in UTF-16, each value holding U+013C, the bytes 3C 01:
    // a '<' to a scan of the bytes.
    const auto utf16Attributes = [&](size_t count) {
        std::string text = "\xFF\xFE";
        const auto add = [&](const std::string& ascii) {
            for (const char c : ascii) {
                text += c;
                text += '\0';
            }
        };
        add("<?xml version=\"1.0\" encoding=\"UTF-16\"?><wellknownip>" + kEntry + "<ip entry='192.0.2.2' name='x'");
        for (size_t i = 0; i < count; ++i) {
            add(" a" + std::to_string(i) + "='");
            text += "\x3C\x01";
            add("'");
        }
        add("/></wellknownip>");
        return text;
    };
    enum Kind { kBytes, kPipe };
    const struct {
        const char* what;
        const char* file;
        Kind kind;
        std::string bytes;
        const char* reason;  // empty: read, its name found
    } kCases[] = {
        {"nested 200,000 deep", "vendorcode.xml", kBytes, "<?xml version=\"1.0\"?>\n<vendorcode>\n" + deep,
         "It is damaged at line 3: an element \"v\" inside an entry, which this file does not have."},
        {"a quote in a comment of an internal subset", "vendorcode.xml", kBytes,
         kHead + "<!DOCTYPE r [ <!-- it's --> ]>" + deep, "It is damaged at line 1: "},
        {"a quote in a processing instruction of an internal subset", "wellknownip.xml", kBytes,
         kHead + "<!DOCTYPE r [ <?pi ' ?> ]>" + deep, "It is damaged at line 1: "},
        {"a quote in a document type's literal", "wellknownip.xml", kBytes,
         kHead + "\n<!DOCTYPE r SYSTEM \"it's\">\n<wellknownip>" + deep,
         "It is damaged at line 3: an element \"v\", which this file does not have."},
        {"one byte over the limit", "wellknownip.xml", kBytes,
         kSound + std::string(NameResolver::kMaxDataFileBytes + 1 - kSound.size(), ' '), "It is too large: "},
        {"at the limit", "wellknownip.xml", kBytes,
         kSound + std::string(NameResolver::kMaxDataFileBytes - kSound.size(), ' '), ""},
        // A name longer than the name table's longest is left out, not widened whole.
        {"a name of 1 MB", "wellknownip.xml", kBytes, longValue(1000000), "1 entry was left out."},
        {"a name as long as the name table's longest", "wellknownip.xml", kBytes,
         longValue(kMaxEntryNameChars), ""},
        {"one character longer", "wellknownip.xml", kBytes, longValue(kMaxEntryNameChars + 1),
         "1 entry was left out."},
        {"100,000 attributes in 1 MB", "wellknownip.xml", kBytes, attributes(100000, 1),
         "It is damaged at line 2: a tag with more than 16 attributes."},
        {"16 attributes", "wellknownip.xml", kBytes, attributes(14, 1),
         "It is damaged at line 2: an attribute \"a0\", which this file does not have."},
        {"distinct empty elements in one entry, 1 MiB", "wellknownip.xml", kBytes,
         filled(kHead + "<wellknownip>" + kEntry + "<ip entry='192.0.2.2' name='x'>", element,
                "</ip></wellknownip>"),
         "It is damaged at line 2: an element \"e0\" inside an entry, which this file does not have."},
        {"distinct elements as entries, 1 MiB", "vendorcode.xml", kBytes,
         filled(kHead + "<vendorcode>\n", element, "</vendorcode>"),
         "It is damaged at line 2: an element \"e0\", which this file does not have."},
        {"distinct attributes of one tag, 1 MiB", "wellknownip.xml", kBytes,
         filled(kHead + "<wellknownip>" + kEntry + "<ip entry='192.0.2.2' name='x'", attribute,
                "/></wellknownip>"),
         "It is damaged at line 2: a tag with more than 16 attributes."},
        {"a distinct attribute in each entry, 1 MiB", "wellknownip.xml", kBytes,
         filled(kHead + "<wellknownip>", entryWithAttribute, "</wellknownip>"),
         "It is damaged at line 1: an attribute \"a0\", which this file does not have."},
        {"100,000 attributes in UTF-16, each value holding U+013C", "wellknownip.xml", kBytes,
         utf16Attributes(100000), "It is damaged at line 2: a tag with more than 16 attributes."},
        {"17 attributes in UTF-16, each value holding U+013C", "wellknownip.xml", kBytes, utf16Attributes(15),
         "It is damaged at line 2: a tag with more than 16 attributes."},
        {"declared ISO-8859-15", "wellknownip.xml", kBytes,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\n<wellknownip>" + kEntry +
             "<ip entry=\"192.0.2.3\" name=\"\xA4\xBD\"/></wellknownip>",
         ""},
        // Hebrew letters, which the converter holds back for a combining mark.
        {"declared windows-1255", "wellknownip.xml", kBytes,
         "<?xml version=\"1.0\" encoding=\"windows-1255\"?>\n<wellknownip>" + kEntry +
             "<ip entry=\"192.0.2.3\" name=\"\xF9\xEC\xE5\xED\"/></wellknownip>",
         ""},
        {"declared in an encoding of two bytes a character", "wellknownip.xml", kBytes,
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<wellknownip>" + kEntry +
             "<ip entry=\"192.0.2.3\" name=\"\x82\xA0\"/></wellknownip>",
         ""},
        {"declared in an encoding the system does not know", "wellknownip.xml", kBytes,
         "<?xml version=\"1.0\" encoding=\"x-none\"?>\n<wellknownip>" + kEntry + "</wellknownip>",
         "It is damaged at line 1: text in the encoding \"x-none\", which cannot be read."},
        {"another root", "wellknownip.xml", kBytes, kHead + "<vendorcode>" + kEntry + "</vendorcode>",
         "It is damaged at line 1: an element \"vendorcode\", which this file does not have."},
        {"a long unknown name, quoted cut", "wellknownip.xml", kBytes,
         kHead + "<wellknownip><" + std::string(100000, 'x') + "/></wellknownip>",
         "It is damaged at line 1: an element \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\u2026\", which"},
        {"a pipe", "vendorcode.xml", kPipe, "", "It is not a regular file."},
        {"not XML", "wellknownip.xml", kBytes, "<wellknownip>" + kEntry, "It is damaged: "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path() + c.file;
        if (c.kind == kPipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            ASSERT_LE(c.bytes.size(), NameResolver::kMaxDataFileBytes + 1);
            WriteFile(path, c.bytes);
        }
        const int code = RunInChild([&] {
            BoundChild();  // a load that spins or waits fails instead of hanging the test
            fuzz::DataFolderManager manager(dir.Path());
            NameResolver::SetConfigManager(&manager);
            const auto& unread = manager.GetUnreadFiles();
            if (*c.reason == '\0') {
                return unread.empty() && NameResolver().GetName(ENTRY_NAME_IP, "192.0.2.1") == "Doc" ? 0 : 12;
            }
            if (unread.size() != 1 || unread[0].path != path || !unread[0].leftAlone) {
                return 10;
            }
            return unread[0].reason.StartsWith(wxString::FromUTF8(c.reason)) ? 0 : 11;
        });
        EXPECT_EQ(code, 0);  // -1: crashed or waited; 10: not named; 11: no reason; 12: not read
        if (c.kind == kBytes) {
            EXPECT_TRUE(ReadFile(path) == c.bytes) << "the file's bytes stay";
        }
    }
}

// The whole file is parsed before any entry is taken: a file that breaks after its
// entries adds none. An entry without "entry" or "name", or with a key the maps
// reserve, is left out, and the file is named with the count and the first of them
// (the first without a name used to end the list unsaid: nothing after it loaded).
TEST(NameResolverData, EntriesWithoutAnAddressOrANameAreLeftOutAndNamed) {
    std::string many = "<wellknownip>";
    for (int i = 0; i < 7; ++i) {
        many += "<ip entry='192.0.2." + std::to_string(i) + "'/>";
    }
    many += "<ip entry='192.0.2.99' name='last'/></wellknownip>";
    std::string accented;  // 200 characters in 400 bytes
    for (int i = 0; i < 200; ++i) {
        accented += "\xC3\xA9";
    }
    const struct {
        const char* what;
        std::string xml;
        std::vector<std::pair<const char*, const char*>> names;  // address, name shown
        size_t leftOut;
        std::vector<std::string> named;  // the entries the start box names
    } kCases[] = {
        {"a comment",
         "<wellknownip><ip entry='192.0.2.1' name='Doc'/><!-- <ip entry='192.0.2.3' name='comment'/> --></wellknownip>",
         {{"192.0.2.1", "Doc"}, {"192.0.2.3", "192.0.2.3"}},
         0,
         {}},
        {"entries without a name or an address, a reserved key",
         "<wellknownip><ip entry='D' name='reserved'/><ip entry='192.0.2.1' name='Doc'/><ip entry='192.0.2.2'/>\n"
         "<ip name='Nowhere'/><ip/><ip entry='192.0.2.3' name='after'/></wellknownip>",
         {{"192.0.2.1", "Doc"}, {"192.0.2.3", "after"}, {"192.0.2.2", "192.0.2.2"}, {"D", "D"}},
         4,
         {"\"D\": the program reserves this address.", "\"192.0.2.2\": it has no name.",
          "\"Nowhere\": it has no address (\"entry\").", "The entry at line 2: it has no address (\"entry\")."}},
        {"more left out than named", many, {{"192.0.2.99", "last"}}, 7,
         {"\"192.0.2.0\": it has no name.", "\"192.0.2.1\": it has no name.", "\"192.0.2.2\": it has no name.",
          "\"192.0.2.3\": it has no name.", "\"192.0.2.4\": it has no name."}},
        {"names longer than the name table's longest, with and without an address",
         "<wellknownip><ip entry='192.0.2.1' name='" + std::string(201, 'n') + "'/>\n<ip name='" +
             std::string(1000000, 'n') + "'/><ip entry='192.0.2.2' name='" + accented +
             "'/></wellknownip>",
         {{"192.0.2.1", "192.0.2.1"}, {"192.0.2.2", accented.c_str()}},
         2,
         {"\"192.0.2.1\": its name is longer than 200 characters.",
          "The entry at line 2: it has no address (\"entry\")."}},
        {"broken after its entries", "<wellknownip><ip entry='192.0.2.1' name='Doc'/></wellknownip><junk/>",
         {{"192.0.2.1", "192.0.2.1"}},
         0,
         {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.Path() + "wellknownip.xml", c.xml);
        const int code = RunInChild([&] {
            BoundChild();
            fuzz::DataFolderManager manager(dir.Path());
            NameResolver::SetConfigManager(&manager);
            const NameResolver resolver;
            for (const auto& [address, shown] : c.names) {
                if (resolver.GetName(ENTRY_NAME_IP, address) != wxString::FromUTF8(shown)) {
                    return 10;
                }
            }
            const auto& unread = manager.GetUnreadFiles();
            if (c.leftOut == 0) {
                // Only the broken file is named, unread.
                return unread.size() == (c.xml.ends_with("<junk/>") ? 1u : 0u) ? 0 : 11;
            }
            if (unread.size() != 1 || unread[0].leftOut != c.leftOut || !unread[0].leftAlone ||
                !unread[0].reason.StartsWith(std::to_string(c.leftOut) + " entries were left out")) {
                return 12;
            }
            std::vector<std::string> named;
            for (const wxString& entry : unread[0].leftOutEntries) {
                named.push_back(entry.utf8_string());
            }
            return named == c.named ? 0 : 13;
        });
        EXPECT_EQ(code, 0);  // 10: a name not as shown; 11: named or not; 12: the count; 13: the entries named
    }
}

// The tables are looked up as their wide texts compare: an address or name in any
// script, an ill-formed byte of the asked address standing for U+FFFD as it does in
// the file, a vendor prefix in upper case; an empty name names nothing. A new manager's
// files replace the earlier ones whole, however often they are read.
TEST(NameResolverData, EntriesAreFoundAsTheirWideTextsCompare) {
    TempDir first;
    TempDir second;
    WriteFile(first.Path() + "wellknownip.xml",
              "<wellknownip><ip entry='h\xC3\xB4te' name='Z\xC3\xBCrich'/><ip entry='h&#xFFFD;te' name='replaced'/>"
              "<ip entry='192.0.2.5' name=''/><ip entry='192.0.2.6' name='\xF0\x9F\x90\x9F'/></wellknownip>");
    WriteFile(first.Path() + "vendorcode.xml",
              "<vendorcode><v entry='0a:0b:0c' name='V\xC3\xA9ndor'/><v entry='\xC3\xA9\xC3\xA9:0b:0c' "
              "name='wide'/></vendorcode>");
    WriteFile(second.Path() + "wellknownip.xml", "<wellknownip><ip entry='192.0.2.7' name='second'/></wellknownip>");
    WriteFile(second.Path() + "vendorcode.xml", "<vendorcode/>");
    const int code = RunInChild([&] {
        BoundChild();
        fuzz::DataFolderManager one(first.Path());
        fuzz::DataFolderManager two(second.Path());
        const struct {
            int kind;
            std::string address;
            const char* shown;
        } kFirst[] = {
            {ENTRY_NAME_IP, "h\xC3\xB4te", "Z\xC3\xBCrich"},
            {ENTRY_NAME_IP, "h\xF4te", "replaced"},
            {ENTRY_NAME_IP, "h\xEF\xBF\xBDte", "replaced"},
            {ENTRY_NAME_IP, "192.0.2.5", "192.0.2.5"},
            {ENTRY_NAME_IP, "192.0.2.6", "\xF0\x9F\x90\x9F"},
            {ENTRY_NAME_IP, "192.0.2.7", "192.0.2.7"},
            {ENTRY_NAME_PHYSICAL, "0A:0B:0C:01:02:03", "V\xC3\xA9ndor:01:02:03"},
            // Eight characters, not eight bytes, are the vendor's.
            {ENTRY_NAME_PHYSICAL, "\xC3\xA9\xC3\xA9:0b:0c:01:02:03", "wide:01:02:03"},
        };
        for (int round = 0; round < 2; ++round) {
            NameResolver::SetConfigManager(&one);
            const NameResolver resolver;
            for (const auto& c : kFirst) {
                if (resolver.GetName(static_cast<EntryNameType>(c.kind), c.address) != wxString::FromUTF8(c.shown)) {
                    return 10 + round;
                }
            }
            NameResolver::SetConfigManager(&two);
            if (resolver.GetName(ENTRY_NAME_IP, "192.0.2.7") != "second" ||
                resolver.GetName(ENTRY_NAME_IP, "h\xC3\xB4te") != wxString::FromUTF8("h\xC3\xB4te") ||
                resolver.GetName(ENTRY_NAME_PHYSICAL, "0a:0b:0c:01:02:03") != "0a:0b:0c:01:02:03") {
                return 20 + round;
            }
        }
        NameResolver::SetConfigManager(nullptr);
        return 0;
    });
    EXPECT_EQ(code, 0);  // 1x: a name of the first files not as shown; 2x: the second files'
}

// A well-known address file whose addresses the standard library's hash puts into 8 of
// the 2,048 slots of its index is found with the work of one of ordinary addresses:
// the slots the lookups of every entry visit, which the index counts.
TEST(NameResolverData, AddressesChosenToCrowdTheIndexCostWhatOrdinaryOnesDo) {
    constexpr size_t kEntries = 1500;  // 2,048 slots: at most three quarters are taken
    const std::vector<std::string> chosen = CrowdingKeys<std::string>(kEntries, 2048, Ipv4Text<std::string>);
    std::vector<std::string> ordinary;
    for (uint32_t i = 0; i < kEntries; ++i) {
        ordinary.push_back(Ipv4Text<std::string>(i * 7919));
    }
    TempDir folders[2];
    const std::vector<std::string>* keys[2] = {&ordinary, &chosen};
    for (int i = 0; i < 2; ++i) {
        std::string text = "<wellknownip>\n";
        for (const std::string& address : *keys[i]) {
            text += "<ip entry='" + address + "' name='n" + address + "'/>\n";
        }
        WriteFile(folders[i].Path() + "wellknownip.xml", text + "</wellknownip>\n");
    }
    const std::string counted = folders[0].Path() + "probes";
    const int code = RunInChild([&] {
        BoundChild();
        std::string probes;
        for (int i = 0; i < 2; ++i) {
            fuzz::DataFolderManager manager(folders[i].Path());
            NameResolver::SetConfigManager(&manager);
            const NameResolver resolver;
            for (const std::string& address : {keys[i]->front(), keys[i]->back()}) {
                if (resolver.GetName(ENTRY_NAME_IP, address) != "n" + address) {
                    return 10 + i;
                }
            }
            probes += std::to_string(NameResolver::IndexProbes(ENTRY_NAME_IP)) + " ";
            NameResolver::SetConfigManager(nullptr);
        }
        WriteFile(counted, probes);
        return 0;
    });
    ASSERT_EQ(code, 0) << "1x: a name of the ordinary (10) or chosen (11) file not found";
    std::istringstream read(ReadFile(counted));
    size_t ordinaryProbes = 0;
    size_t chosenProbes = 0;
    read >> ordinaryProbes >> chosenProbes;
    EXPECT_GE(ordinaryProbes, kEntries);
    EXPECT_LE(chosenProbes, 2 * ordinaryProbes)
        << "ordinary " << ordinaryProbes << ", chosen " << chosenProbes;
}
}  // namespace
