// Writing configuration files: every save goes through a temporary file, so a
// failure at any point leaves the user's file and the changed flag as they were.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/archive/xml_archive_exception.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>

#include "ConfigTestSupport.h"
#include "basekit/text/Utf8Codec.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "tests/support/AllocationRefusal.h"

using namespace configtest;

namespace {

const char kOldText[] = "the user's old file\n";

// A changed general configuration, larger than a few kilobytes when written.
void Change(GeneralConfigLocal& config) {
    config.SetAdapterName("eth1");
    for (int i = 0; i < 9; ++i) {
        config.AddRecentFile(L"/captures/a-rather-long-folder-name/and-a-long-file-name-" +
                             std::to_wstring(i));
    }
}

size_t FilesIn(const std::string& dir) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++count;
    }
    return count;
}

}  // namespace

TEST(ConfigArchiveTest, SaveReplacesTheFileWithMode0600) {
    TempDir dir;
    const std::string path = dir.Path() + "general.xml";
    WriteFile(path, kOldText);
    chmod(path.c_str(), 0644);
    GeneralConfigLocal config;
    Change(config);
    ASSERT_TRUE(config.Save(path));
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_NE(ReadFile(path).find("<m_adapterName>eth1</m_adapterName>"), std::string::npos);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);  // no temporary file left
}

// A file left unread at start is kept aside by the save that would replace it. A
// file at another path on the same inode (a link to it here; in a long run, a
// later file on the freed inode of one deleted since) is not that file and is
// simply replaced.
TEST(ConfigArchiveTest, OnlyTheUnreadFileItselfIsKeptAside) {
    TempDir first;
    TempDir second;
    const std::string unread = first.Path() + "general.xml";
    const char kDamaged[] = "<not a settings file";
    WriteFile(unread, kDamaged);
    GeneralConfigLocal loaded;
    EXPECT_FALSE(loaded.Load(unread));
    const std::string other = second.Path() + "general.xml";
    ASSERT_EQ(link(unread.c_str(), other.c_str()), 0) << std::strerror(errno);

    GeneralConfigLocal config;
    Change(config);
    ASSERT_TRUE(config.Save(other));
    EXPECT_EQ(FilesIn(second.Path()), 1u) << "a file that was read was kept aside";

    // The unread file itself still is.
    ASSERT_TRUE(config.Save(unread));
    EXPECT_EQ(ReadFile(unread + ".bak"), kDamaged);
}

// An exchange file the user chose is theirs to replace: one an import refused or
// found damaged (or nested too deep) used to be kept as unread, so a later export to
// it moved it aside as "<name>.bak" instead of replacing it.
TEST(ConfigArchiveTest, AnExportReplacesAFileAnImportLeftUnread) {
    std::string nested = "<?xml version=\"1.0\"?>\n<boost_serialization>";
    for (unsigned i = 0; i <= kMaxXmlNesting; ++i) {
        nested += "<a>";
    }
    const struct {
        const char* what;
        uint64_t size;     // bytes of the file: a sparse file of that size when text is empty
        const char* text;  // the file's text
    } cases[] = {
        {"damaged", 0, "<not an exchange file"},
        {"too large", IFilterConfig::kMaxImportBytes + 1, ""},
        {"nested too deep", 0, nested.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path() + "filters.flt";
        WriteFile(path, c.text);
        if (c.size > 0) {
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.size)), 0) << std::strerror(errno);
        }
        FilterConfigLocal config;
        EXPECT_FALSE(config.Import(path));
        ASSERT_TRUE(config.ExportAll(path));
        EXPECT_FALSE(Exists(path + ".bak"));
        EXPECT_EQ(FilesIn(dir.Path()), 1u);
        EXPECT_NE(ReadFile(path).find("filter_config"), std::string::npos);
    }
}

TEST(ConfigArchiveTest, MissingFolderFailsToOpen) {
    TempDir dir;
    const std::string path = dir.Path() + "no-such-folder/general.xml";
    GeneralConfigLocal config;
    Change(config);
    LogCapture log;
    EXPECT_FALSE(config.Save(path));
    EXPECT_TRUE(config.IsNeedSave());
    EXPECT_NE(log.Text().find("Failed to open config file: " + path), std::string::npos) << log.Text();
}

TEST(ConfigArchiveTest, ReadOnlyFolderKeepsTheOldFile) {
    TempDir dir;
    chmod(dir.Path().c_str(), 0555);
    const std::string path = dir.Path() + "general.xml";
    WriteFile(path, kOldText);
    LogCapture log;
    const int result = RunInChild([&] {
        if (!BecomeNobody()) {
            return kNoUser;
        }
        GeneralConfigLocal config;
        Change(config);
        return !config.Save(path) && config.IsNeedSave() ? 0 : 1;
    });
    chmod(dir.Path().c_str(), 0700);
    if (result == kNoUser) {
        GTEST_SKIP() << "cannot switch to an unprivileged user";
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(path), kOldText);
    EXPECT_EQ(FilesIn(dir.Path()), 1u);
    EXPECT_NE(log.Text().find("Failed to open config file: " + path), std::string::npos) << log.Text();
}

TEST(ConfigArchiveTest, FullDiskKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.Path() + "general.xml";
    WriteFile(path, kOldText);
    const std::string logDir = dir.Path() + "log/";
    const int result = RunInChild([&] {
        // A log of its own, so the limit below leaves room for its lines.
        VaeLogger::Init(logDir, 1024, 2, "child");
        GeneralConfigLocal config;
        Change(config);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
        return !config.Save(path) && config.IsNeedSave() ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(path), kOldText);
    EXPECT_EQ(FilesIn(dir.Path()), 2u);  // the file and the log folder
    const std::string log = ReadFile(logDir + "child.log");
    EXPECT_NE(log.find("Failed to write config file:"), std::string::npos) << log;
    EXPECT_NE(log.find("file=" + path + ", err="), std::string::npos) << log;
}

// A damaged file's log line says what is damaged and where, never the text of an
// error the system reported earlier for something else.
TEST(ConfigArchiveTest, DamageIsNamedWithItsLine) {
    const std::string golden = ReadFile(FixturePath("general-golden.xml"));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = golden;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        const char* damage;
    } kCases[] = {
        // Refused by the guard in front of the archive, with the parser's words.
        {"no XML", "<?xml damaged", "err:unclosed token, at line 1"},
        // Line 7, after lines with characters of two and three bytes.
        {"a count that is no number", replaced("<count>2</count>", "<count>two</count>"),
         "err:XML that cannot be parsed, or a value not of its element's type, at line 7"},
        {"an element of another name",
         replaced("<m_adapterName>enp0s31f6</m_adapterName>", "<m_adapter>enp0s31f6</m_adapter>"),
         "err:XML start/end tag mismatch - m_adapterName, at line 12"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path() + "general.xml";
        WriteFile(path, c.text);
        GeneralConfigLocal config;
        LogCapture log;
        errno = ENOENT;  // left by an earlier look for a missing file
        EXPECT_FALSE(config.Load(path));
        EXPECT_NE(log.Text().find("file=" + path + ", " + c.damage), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find(std::strerror(ENOENT)), std::string::npos) << log.Text();
    }
}

// A settings file whose reading asks for more memory than there is is refused with
// the reason, as a damaged one is: the bytes of the file, and the text of its
// values, each refused in turn.
TEST(ConfigArchiveTest, AFailedAllocationRefusesTheFileWithItsReason) {
    TempDir dir;
    const std::string path = dir.Path() + "general.xml";
    std::string text = ReadFile(FixturePath("general-golden.xml"));
    const std::string name = "<m_adapterName>enp0s31f6</m_adapterName>";
    text.replace(text.find(name), name.size(), "<m_adapterName>" + std::string(3000, 'e') + "</m_adapterName>");
    WriteFile(path, text);
    for (const size_t refused : {text.size(), size_t(3000)}) {
        SCOPED_TRACE(refused);
        GeneralConfigLocal config;
        LogCapture log;
        bool loaded = true;
        {
            const allocrefusal::RefuseFrom refusing(refused);
            EXPECT_NO_THROW(loaded = config.Load(path));
            EXPECT_GT(refusing.Refused(), 0u);
        }
        EXPECT_FALSE(loaded);
        const ConfigArchive::ReadReport& report = ConfigArchive::LastReport();
        EXPECT_EQ(report.failure, ConfigReadFailure::refused);
        EXPECT_NE(report.reason.find("not enough memory"), wxString::npos) << report.reason;
        EXPECT_NE(log.Text().find(path + " refused unread: out of memory"), std::string::npos) << log.Text();
    }
    GeneralConfigLocal config;
    EXPECT_TRUE(config.Load(path)) << "read whole with the memory it asks for";
}

TEST(ConfigArchiveTest, ClampLogsOnlyChanges) {
    LogCapture log;
    int value = 5;
    ConfigArchive::Clamp("x.xml", "m_value", value, 1, 10);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(log.Text(), "");
    ConfigArchive::Clamp("x.xml", "m_value", value, 7, 10);
    EXPECT_EQ(value, 7);
    EXPECT_NE(log.Text().find("Config file x.xml: m_value = 5 is out of range, 7 used"), std::string::npos);
}

// The library's archive reads the closing tag in its destructor; a file cut short
// there made it throw from the destructor, which ended the program. A file that is not
// whole XML is refused by the guard in front of the archive; one whose archive holds
// more than the object, by the archive's reader.
TEST(ConfigArchiveTest, FileEndsAreCheckedWithoutEndingTheProgram) {
    const std::string golden = ReadFile(FixturePath("general-golden.xml"));
    const std::string end = "</boost_serialization>\n";
    ASSERT_EQ(golden.substr(golden.size() - end.size()), end);
    const std::string body = golden.substr(0, golden.size() - end.size());
    const struct {
        const char* what;
        std::string text;
        const char* damage;  // null: the file loads
    } kCases[] = {
        {"no closing tag", body, "err:no element found, at line 111"},
        {"closing tag cut short", body + "</boost_ser", "err:unclosed token, at line 111"},
        {"something else", body + "<boost_serialization>\n", "err:no element found, at line 112"},
        {"an element after the object", body + "<more/></boost_serialization>\n",
         "err:the file ends before the archive is closed"},
        {"closing tag without a line end", body + "</boost_serialization>", nullptr},
        {"text after the closing tag", golden + "trailing text\n", "err:junk after document element, at line 112"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.Path() + "general.xml", c.text);
        GeneralConfigLocal config;
        LogCapture log;
        EXPECT_EQ(config.Load(dir.Path() + "general.xml"), c.damage == nullptr);
        EXPECT_EQ(log.Text().find(c.damage == nullptr ? "err:" : c.damage) != std::string::npos, c.damage != nullptr)
            << log.Text();
    }
}

namespace {

// The smallest object read through the archive: one element inside its own.
struct OneValue {
    int value = 0;
    template <class Archive>
    void serialize(Archive& archive, unsigned /*version*/) {
        archive& BOOST_SERIALIZATION_NVP(value);
    }
};

}  // namespace

// The archive compares the name closing each element with the name it expects, and
// reads neither past its end. The library's own check indexed the expected name by
// the length of the file's, so a longer name in the file made it read that far past
// "value" (a sanitized build reports such a read; a million characters crashed). The
// guard is left out here: the archive stands on its own.
TEST(ConfigArchiveTest, ClosingNamesAreComparedWithinBothNames) {
    const struct {
        const char* what;
        std::string name;  // of the element "value" in the file, in both its tags
        bool reads;
    } kCases[] = {
        {"the name", "value", true},
        {"one longer", "valuex", false},
        {"the bound longer", "value" + std::string(128, 'x'), false},
        {"a million longer", "value" + std::string(1000000, 'x'), false},
        {"shorter", "valu", false},
        {"another of the same length", "other", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::wstring name(c.name.begin(), c.name.end());
        std::wistringstream stream(
            L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
            L"<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
            L"<one class_id=\"0\" tracking_level=\"0\" version=\"0\">\n<" +
            name + L">5</" + name + L">\n</one>\n</boost_serialization>\n");
        OneValue one;
        bool read = false;
        std::string failure;
        try {
            ConfigInputArchive archive(stream);
            archive >> boost::serialization::make_nvp("one", one);
            archive.ReadEnd();
            read = true;
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_EQ(read, c.reads) << failure;
        if (!c.reads) {
            EXPECT_EQ(failure, "XML start/end tag mismatch - value");
        }
    }
}

// The archive's version on the root as the file spells it: the library's reader cut
// it to 16 bits, so 65554 was read as 18. Every kind's own file, with its version as
// written, one above and those two past 16 bits: only its own loads.
TEST(ConfigArchiveTest, AVersionPastTheLibrarysIsRefusedInEveryKind) {
    class Manager : public ConfigManagerLocal {
    public:
        using ConfigManagerLocal::GetComponent;
    };
    const unsigned library = boost::archive::BOOST_ARCHIVE_VERSION();
    TempDir dir;
    const std::string path = dir.Path() + "settings.xml";
    for (int slot = 0; slot < IConfigManager::SLOT_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        Manager written;
        ASSERT_TRUE(written.GetComponent(static_cast<IConfigManager::Slot>(slot))->Save(path));
        const std::string text = ReadFile(path);
        const std::string version = "serialization::archive\" version=\"" + std::to_string(library) + "\"";
        const size_t at = text.find(version);
        ASSERT_NE(at, std::string::npos);
        for (const unsigned spelled : {library, library + 1, 65536 + library, 65536 + library + 1}) {
            std::string edited = text;
            edited.replace(at, version.size(),
                           "serialization::archive\" version=\"" + std::to_string(spelled) + "\"");
            WriteFile(path, edited);
            Manager read;
            EXPECT_EQ(read.GetComponent(static_cast<IConfigManager::Slot>(slot))->Load(path),
                      spelled == library)
                << "version " << spelled;
        }
    }
}

namespace {

// A text element read as each kind reads one: wide, and narrow through the library's conversion.
struct TwoTexts {
    std::wstring wide;
    std::string narrow;
    template <class Archive>
    void serialize(Archive& archive, unsigned /*version*/) {
        archive& BOOST_SERIALIZATION_NVP(wide);
        archive& BOOST_SERIALIZATION_NVP(narrow);
    }
};

struct TextOutcome {
    TwoTexts read;
    std::string failure;  // the exception's type and code, its text for an XML one; empty when read
    bool operator==(const TextOutcome& other) const {
        return read.wide == other.read.wide && read.narrow == other.read.narrow && failure == other.failure;
    }
};

std::string FailureOf(const boost::archive::archive_exception& e) {
    std::string failure = std::string(typeid(e).name()) + " " + std::to_string(e.code);
    if (dynamic_cast<const boost::archive::xml_archive_exception*>(&e) != nullptr) {
        failure += std::string(" ") + e.what();
    }
    return failure;
}

template <class Archive>
TextOutcome ReadTexts(std::wistream& stream) {
    TextOutcome outcome;
    try {
        Archive archive(stream);
        archive >> boost::serialization::make_nvp("texts", outcome.read);
    } catch (const boost::archive::archive_exception& e) {
        outcome.failure = FailureOf(e);
    }
    return outcome;
}

}  // namespace

// The archive reads a text element itself, where the library's grammar took the stream
// a character at a time: side by side with the library's own archive over generated
// texts of references well and badly formed (numbers past 32 bits, missing digits or
// semicolons, unknown names), characters of one to four bytes, lines, and the text's
// end at every place of the buffer's pieces, the file cut short inside the text too.
// Both are read through the file's text buffer and through another stream.
TEST(ConfigArchiveTest, TextsAreReadAsTheLibrarysGrammarReadsThem) {
    const std::wstring kPieces[] = {L"a",
                                    L"\u00e9",
                                    L"\u20ac",
                                    L"\U0001F600",
                                    L"\n",
                                    L"\t",
                                    L">",
                                    L"&",
                                    L"#",
                                    L"x",
                                    L"X",
                                    L";",
                                    L"0",
                                    L"6",
                                    L"f",
                                    L"F",
                                    L"amp;",
                                    L"lt;",
                                    L"&gt;",
                                    L"&apos;",
                                    L"&quot;",
                                    L"&#",
                                    L"&#x",
                                    L"&#65;",
                                    L"&#x41;",
                                    L"&#0065;",
                                    L"&#x1F600;",
                                    L"&#4294967295;",
                                    L"&#4294967296;",
                                    L"&#xFFFFFFFF;",
                                    L"&#x100000000;",
                                    L"&#xfffd;",
                                    L"&#;",
                                    L"&#x;",
                                    L"&#12x;",
                                    L"&amp",
                                    L"&foo;",
                                    L"&#10;"};
    const std::wstring kHead =
        L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n"
        L"<boost_serialization signature=\"serialization::archive\" version=\"18\">\n"
        L"<texts class_id=\"0\" tracking_level=\"0\" version=\"0\">\n";
    std::mt19937 random(98);
    size_t read = 0;
    for (int round = 0; round < 2000; ++round) {
        // Padding puts the text's references across the 4096 characters of a piece.
        std::wstring text(random() % 3 == 0 ? random() % 9000 : 0, L'p');
        for (unsigned n = random() % 12; n-- > 0;) {
            text += kPieces[random() % std::size(kPieces)];
        }
        std::wstring document = kHead + L"<wide>" + text + L"</wide>\n<narrow>" + text +
                                L"</narrow>\n</texts>\n</boost_serialization>\n";
        if (round % 10 == 0) {
            document.resize(kHead.size() + 6 + text.size());  // cut short in the first text
        }
        SCOPED_TRACE("round " + std::to_string(round) + ": " + WideToUtf8(document.substr(kHead.size())));
        std::wistringstream libraryStream(document);
        const TextOutcome library = ReadTexts<boost::archive::xml_wiarchive>(libraryStream);
        const std::string bytes = WideToUtf8(document);
        ConfigTextBuffer buffer(bytes, nullptr, nullptr);
        std::wistream bufferStream(&buffer);
        EXPECT_EQ(ReadTexts<ConfigInputArchive>(bufferStream), library) << library.failure;
        std::wistringstream otherStream(document);
        EXPECT_EQ(ReadTexts<ConfigInputArchive>(otherStream), library) << library.failure;
        read += library.failure.empty();
    }
    // Both outcomes are well represented.
    EXPECT_GT(read, 300u);
    EXPECT_LT(read, 1700u);
}
