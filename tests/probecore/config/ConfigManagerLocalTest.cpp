#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ConfigTestSupport.h"
#include "EventTestSupport.h"
#include "basekit/text/Utf8Codec.h"
#include "tests/FileAccessSupport.h"
#include "tests/support/AllocationRefusal.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigManagerLocal.h"
#include "probecore/config/ConfigOutputFile.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GraphConfigLocal.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/PktEventConfigLocal.h"
#include "probecore/config/ProtoConfigLocal.h"
#include "probecore/config/StatEventConfigLocal.h"
#include "probecore/include/IComponentConfig.h"
#include "probecore/include/IDissectConfig.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IFilterConfig.h"
#include "probecore/include/IGraphConfig.h"
#include "probecore/include/INameTable.h"
#include "probecore/include/IPktEventConfig.h"
#include "probecore/include/IProtoConfig.h"
#include "probecore/include/IStatEventConfig.h"

using namespace configtest;

namespace {

const char* const kDefaultFiles[] = {"protocol.dft", "graph.dft", "filter.dft", "statisticevent.dft",
                                     "packetevent.dft"};

std::vector<std::string> FileNamesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A program folder whose "config" holds just the shipped default files.
void ShipDefaults(const std::string& base) {
    for (const char* name : kDefaultFiles) {
        WriteFile(base + "config/" + name, std::string("shipped ") + name);
    }
}

// The shipped default files and the component each belongs to.
struct ShippedDefault {
    IConfigManager::Slot slot;
    const char* file;      // the user's file
    const char* defaults;  // the shipped one
    std::unique_ptr<ConfigBase> (*make)();
};

template <class Component>
std::unique_ptr<ConfigBase> Make() {
    return std::make_unique<Component>();
}

const ShippedDefault kShipped[] = {
    {IConfigManager::SLOT_PROTO, "protocol.xml", "protocol.dft", Make<ProtoConfigLocal>},
    {IConfigManager::SLOT_GRAPH, "graph.xml", "graph.dft", Make<GraphConfigLocal>},
    {IConfigManager::SLOT_FILTER, "filter.xml", "filter.dft", Make<FilterConfigLocal>},
    {IConfigManager::SLOT_STAT_EVENT, "statisticevent.xml", "statisticevent.dft", Make<StatEventConfigLocal>},
    {IConfigManager::SLOT_PKT_EVENT, "packetevent.xml", "packetevent.dft", Make<PktEventConfigLocal>},
};

// The default files the program ships, in the source tree.
std::string ShippedFile(const char* name) {
    return std::string(TARVINE_TEST_DIR) + "/../probecore/config/data/" + name;
}

// A manager whose components a test can reach by slot.
class SlotManager : public ConfigManagerLocal {
public:
    using IConfigManager::GetComponent;
};

}  // namespace

TEST(ConfigManagerLocalTest, SetBaseDirCreatesTheFolders) {
    TempDir dir;
    const std::string base = dir.Path() + "missing/parent";  // no trailing separator
    ConfigManagerLocal manager;
    manager.SetBaseDir(base);
    EXPECT_EQ(manager.GetBaseDir(), base + "/");
    EXPECT_EQ(manager.GetConfigDir(), base + "/config/");
    EXPECT_EQ(manager.GetLogDir(), base + "/log/");
    EXPECT_EQ(manager.GetTempDir(), base + "/temp/");
    for (const std::string& folder : {manager.GetConfigDir(), manager.GetLogDir(), manager.GetTempDir()}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    EXPECT_NE(manager.GetGeneralConfig(), nullptr);
    EXPECT_NE(manager.GetDissectConfig(), nullptr);
    EXPECT_NE(manager.GetComponentConfig(), nullptr);
}

TEST(ConfigManagerLocalTest, FirstStartWithOnlyDefaultFiles) {
    TempDir dir;
    ShipDefaults(dir.Path());
    {
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        EXPECT_EQ(manager.GetGeneralConfig()->GetUpdateInterval(), 1);
        EXPECT_EQ(manager.GetComponentConfig()->GetComponents(1).size(), 3u);
        manager.SaveAll();
        // Nothing changed, so nothing is written, now or at exit.
    }
    for (const char* name : {"general.xml", "dissect.xml", "component.xml"}) {
        EXPECT_FALSE(Exists(dir.Path() + "config/" + name)) << name;
    }
    for (const char* name : kDefaultFiles) {
        EXPECT_EQ(ReadFile(dir.Path() + "config/" + name), std::string("shipped ") + name);
    }
}

TEST(ConfigManagerLocalTest, DefaultFileStandsInOnlyForAMissingFile) {
    TempDir dir;
    ShipDefaults(dir.Path());
    ConfigManagerLocal manager;
    manager.SetBaseDir(dir.Path());
    const std::string config = manager.GetConfigDir();
    EXPECT_EQ(manager.GetLoadPath(IConfigManager::SLOT_FILTER), config + "filter.dft");
    EXPECT_EQ(manager.GetLoadPath(IConfigManager::SLOT_GENERAL), config + "general.xml");
    // The user's own file wins even when it is damaged: it is theirs, and reported.
    WriteFile(config + "filter.xml", "damaged");
    EXPECT_EQ(manager.GetLoadPath(IConfigManager::SLOT_FILTER), config + "filter.xml");
    // Without a shipped default the user's path stands (and fails to open, silently).
    std::filesystem::remove(config + "graph.dft");
    EXPECT_EQ(manager.GetLoadPath(IConfigManager::SLOT_GRAPH), config + "graph.xml");
}

TEST(ConfigManagerLocalTest, ShippedDataIsFoundBesideTheProgramOrInShare) {
    TempDir dir;
    const std::string program = dir.Path() + "bin/";
    WriteFile(dir.Path() + "share/tarvine/vendorcode.xml", "installed");
    WriteFile(program + "config/wellknownip.xml", "beside");
    ConfigManagerLocal manager;
    manager.SetBaseDir(program);
    EXPECT_EQ(manager.FindDataFile("wellknownip.xml"), program + "config/wellknownip.xml");
    EXPECT_EQ(ReadFile(manager.FindDataFile("vendorcode.xml")), "installed");
    EXPECT_EQ(manager.FindDataFile("nothing.dft"), "");
}

TEST(ConfigManagerLocalTest, LoadAllReadsDefaultsSaveAllWritesTheUserFile) {
    TempDir dir;
    for (const ShippedDefault& shipped : kShipped) {
        WriteFile(dir.Path() + "config/" + shipped.defaults, ReadFile(ShippedFile(shipped.defaults)));
    }
    std::vector<std::string> written;
    {
        SlotManager manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        for (const ShippedDefault& shipped : kShipped) {
            SCOPED_TRACE(shipped.defaults);
            ConfigBase* component = manager.GetComponent(shipped.slot);
            const std::unique_ptr<ConfigBase> direct = shipped.make();
            const std::unique_ptr<ConfigBase> builtIn = shipped.make();
            ASSERT_TRUE(direct->Load(ShippedFile(shipped.defaults)));
            EXPECT_EQ(direct->GetLeftOutOnLoad(), 0u) << "every shipped entry passes its editor's check";
            const std::string shippedText = Saved(*direct);
            ASSERT_FALSE(shippedText.empty());
            EXPECT_EQ(Saved(*component), shippedText);
            EXPECT_NE(Saved(*component), Saved(*builtIn));
            // A load marks a component changed only where it adds to the file (the
            // protocols merge the built-in applications); only those are written.
            EXPECT_EQ(component->IsNeedSave(), direct->IsNeedSave());
            if (component->IsNeedSave()) {
                written.push_back(shipped.file);
            }
        }
        manager.SaveAll();
        for (const ShippedDefault& shipped : kShipped) {
            EXPECT_EQ(Exists(manager.GetConfigDir() + shipped.file),
                      std::find(written.begin(), written.end(), shipped.file) != written.end())
                << shipped.file;
        }
        // An edit is written to the user's file at the next save-all.
        manager.GetGraphConfig()->EnableAllGraphs(false);
        manager.SaveAll();
    }
    EXPECT_TRUE(Exists(dir.Path() + "config/graph.xml"));
    for (const ShippedDefault& shipped : kShipped) {
        EXPECT_EQ(ReadFile(dir.Path() + "config/" + shipped.defaults),
                  ReadFile(ShippedFile(shipped.defaults)));
    }
    // The next start reads the user's file, not the shipped one.
    ConfigManagerLocal next;
    next.SetBaseDir(dir.Path());
    next.LoadAll();
    ASSERT_FALSE(next.GetGraphConfig()->GetGraphs().empty());
    for (const GraphSetting& graph : next.GetGraphConfig()->GetGraphs()) {
        EXPECT_FALSE(graph.enable);
    }
}

TEST(ConfigManagerLocalTest, OnlyChangedComponentsAreWritten) {
    TempDir dir;
    ConfigManagerLocal manager;
    manager.SetBaseDir(dir.Path());
    manager.LoadAll();
    manager.GetDissectConfig()->SetColorize(false);
    manager.SaveAll();
    const std::string config = manager.GetConfigDir();
    EXPECT_TRUE(Exists(config + "dissect.xml"));
    EXPECT_FALSE(Exists(config + "general.xml"));
    EXPECT_FALSE(Exists(config + "component.xml"));
    EXPECT_FALSE(manager.GetDissectConfig()->IsNeedSave());
    // Written once; the next save-all does not write it again.
    std::filesystem::remove(config + "dissect.xml");
    manager.SaveAll();
    EXPECT_FALSE(Exists(config + "dissect.xml"));
}

TEST(ConfigManagerLocalTest, DeletingTheManagerSavesWhatChanged) {
    TempDir dir;
    {
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        manager.GetGeneralConfig()->SetMaxTraceFiles(8);
        manager.GetComponentConfig()->SetComponents(4, {});
    }
    EXPECT_TRUE(Exists(dir.Path() + "config/general.xml"));
    EXPECT_TRUE(Exists(dir.Path() + "config/component.xml"));
    EXPECT_FALSE(Exists(dir.Path() + "config/dissect.xml"));
    ConfigManagerLocal next;
    next.SetBaseDir(dir.Path());
    next.LoadAll();
    EXPECT_EQ(next.GetGeneralConfig()->GetMaxTraceFiles(), 8);
    EXPECT_TRUE(next.GetComponentConfig()->GetComponents(4).empty());
    EXPECT_EQ(next.GetComponentConfig()->GetComponents(1).size(), 3u);
    EXPECT_FALSE(next.GetGeneralConfig()->IsNeedSave());
}

TEST(ConfigManagerLocalTest, DamagedFileIsLoggedAndKeptUntilAnEdit) {
    TempDir dir;
    WriteFile(dir.Path() + "config/general.xml", "<?xml damaged");
    LogCapture log;
    {
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        EXPECT_EQ(manager.GetGeneralConfig()->GetMaxTraceFiles(), 5);
    }
    EXPECT_EQ(ReadFile(dir.Path() + "config/general.xml"), "<?xml damaged");
    EXPECT_NE(log.Text().find("file=" + dir.Path() + "config/general.xml, err:"), std::string::npos);
}

// A file that exists but cannot be read holds the user's settings all the same:
// the reason is logged, and the next save keeps the file beside the new one
// (never over an older backup). A missing file is no error and logs nothing.
TEST(ConfigManagerLocalTest, UnreadFilesAreLoggedAndKeptWhenSaved) {
    const std::string kUsers = "<the user's settings, whole or not>";
    const struct {
        const char* what;
        bool locked;  // mode 0: no read permission
        const char* log;
    } kCases[] = {
        {"unreadable", true, "err=Permission denied"},
        {"damaged", false, "err:not well-formed (invalid token), at line 1"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path() + "config/general.xml";
        WriteFile(path, kUsers);
        WriteFile(path + ".bak", "an older backup");
        if (c.locked) {
            chmod(path.c_str(), 0);
        }
        LogCapture log;
        {
            const filetest::FileAccessCheck access;
            ConfigManagerLocal manager;
            manager.SetBaseDir(dir.Path());
            manager.LoadAll();
            EXPECT_NE(log.Text().find("file=" + path + ", " + c.log), std::string::npos) << log.Text();
            manager.GetGeneralConfig()->SetMaxTraceFiles(8);
            manager.SaveAll();
            // Once kept, the next save writes over the program's own file.
            manager.GetGeneralConfig()->SetMaxTraceFiles(9);
            manager.SaveAll();
        }
        chmod((path + ".bak2").c_str(), 0600);
        EXPECT_EQ(ReadFile(path + ".bak2"), kUsers);
        EXPECT_EQ(ReadFile(path + ".bak"), "an older backup");
        EXPECT_FALSE(Exists(path + ".bak3"));
        EXPECT_NE(log.Text().find("Config file " + path + " could not be read when loaded; it is kept as " + path +
                                  ".bak2"),
                  std::string::npos)
            << log.Text();
        ConfigManagerLocal next;
        next.SetBaseDir(dir.Path());
        next.LoadAll();
        EXPECT_EQ(next.GetGeneralConfig()->GetMaxTraceFiles(), 9);
    }
    TempDir fresh;
    LogCapture log;
    ConfigManagerLocal manager;
    manager.SetBaseDir(fresh.Path());
    manager.LoadAll();
    EXPECT_EQ(log.Text().find("config file"), std::string::npos) << log.Text();
}

// A damaged or unreadable settings file used to be told only in the log, and only
// once a save had moved it aside: the program could not say where the user's
// settings went. Their bytes are kept at load now and the files are listed.
TEST(ConfigManagerLocalTest, UnreadFilesAreListedWithWhereTheirBytesAreKept) {
    TempDir dir;
    const std::string general = dir.Path() + "config/general.xml";
    const std::string filters = dir.Path() + "config/filter.xml";
    WriteFile(general, "<?xml damaged general");
    WriteFile(filters, "<?xml damaged filters");
    WriteFile(filters + ".bak", "an older backup");
    {
        LogCapture log;
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        const auto& unread = manager.GetUnreadFiles();
        ASSERT_EQ(unread.size(), 2u);
        EXPECT_EQ(unread[0].path, general);
        EXPECT_EQ(unread[0].keptAs, general + ".bak");
        EXPECT_EQ(unread[1].path, filters);
        EXPECT_EQ(unread[1].keptAs, filters + ".bak2");  // never over an older backup
        EXPECT_EQ(ReadFile(general + ".bak"), "<?xml damaged general");
        EXPECT_EQ(Mode(general + ".bak"), 0600u);
        EXPECT_EQ(ReadFile(filters + ".bak2"), "<?xml damaged filters");
        EXPECT_EQ(ReadFile(filters + ".bak"), "an older backup");
        EXPECT_NE(log.Text().find("Config file " + general +
                                  " could not be read when loaded; it is kept as " + general + ".bak"),
                  std::string::npos)
            << log.Text();
        // The files stay until their components are saved.
        EXPECT_EQ(ReadFile(general), "<?xml damaged general");
    }
    {
        // Still unread at the next start: the same backups are named, none is added.
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        ASSERT_EQ(manager.GetUnreadFiles().size(), 2u);
        EXPECT_EQ(manager.GetUnreadFiles()[0].keptAs, general + ".bak");
        EXPECT_EQ(manager.GetUnreadFiles()[1].keptAs, filters + ".bak2");
        EXPECT_FALSE(Exists(general + ".bak2"));
        EXPECT_FALSE(Exists(filters + ".bak3"));
        // Once kept, a save replaces the file itself and moves nothing more aside.
        manager.GetGeneralConfig()->SetMaxTraceFiles(8);
        manager.SaveAll();
        EXPECT_FALSE(Exists(general + ".bak2"));
    }
    ConfigManagerLocal manager;
    manager.SetBaseDir(dir.Path());
    manager.LoadAll();
    ASSERT_EQ(manager.GetUnreadFiles().size(), 1u);
    EXPECT_EQ(manager.GetUnreadFiles()[0].path, filters);
    EXPECT_EQ(manager.GetGeneralConfig()->GetMaxTraceFiles(), 8);

    // A first start lists nothing.
    TempDir fresh;
    ConfigManagerLocal first;
    first.SetBaseDir(fresh.Path());
    first.LoadAll();
    EXPECT_TRUE(first.GetUnreadFiles().empty());
}

// A settings file that is a pipe made the start wait for ever in open(), one that is
// a link to a device read until memory ran out, and one far beyond its list's size
// kept the window away for half a minute. Each is now refused from its open
// descriptor, named at start and kept aside with its bytes; the defaults are used.
// Each start runs in a child with a deadline, so a start that waits fails the test.
TEST(ConfigManagerLocalTest, SettingsThatAreNoFileOrTooLargeAreNamedAndKept) {
    enum Kind { kPipe, kDeviceLink, kOneByteOver };
    const struct {
        const char* what;
        const char* file;
        Kind kind;
    } kCases[] = {
        {"a pipe", "filter.xml", kPipe},
        {"a link to /dev/zero", "general.xml", kDeviceLink},
        // graph.xml has the smallest list limit: a sound file one byte over it.
        {"one byte over the list's limit", "graph.xml", kOneByteOver},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path() + "config/" + c.file;
        std::filesystem::create_directories(dir.Path() + "config");
        std::string bytes;
        if (c.kind == kPipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (c.kind == kDeviceLink) {
            std::filesystem::create_symlink("/dev/zero", path);
        } else {
            // A sound file, padded after its end: only its size is wrong.
            GraphConfigLocal graphs;
            ASSERT_TRUE(graphs.Save(path));
            bytes = ReadFile(path);
            bytes.resize(IGraphConfig::kMaxImportBytes + 1, ' ');
            WriteFile(path, bytes);
            GraphConfigLocal probe;
            bytes.resize(IGraphConfig::kMaxImportBytes, ' ');
            WriteFile(dir.Path() + "at-the-limit.xml", bytes);
            ASSERT_TRUE(probe.Load(dir.Path() + "at-the-limit.xml")) << "a file at the limit is read";
            bytes += ' ';
        }
        const int code = RunInChild([&] {
            BoundChild();
            ConfigManagerLocal manager;
            manager.SetBaseDir(dir.Path());
            manager.LoadAll();
            const auto& unread = manager.GetUnreadFiles();
            if (unread.size() != 1 || unread[0].path != path) {
                return 10;
            }
            if (unread[0].keptAs != path + ".bak") {
                return 11;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);  // -1: the start did not end; 10: not named; 11: not kept aside
        if (code != 0) {
            continue;
        }
        const std::string backup = path + ".bak";
        if (c.kind == kPipe) {
            EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(backup)));
        } else if (c.kind == kDeviceLink) {
            ASSERT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(backup)));
            EXPECT_EQ(std::filesystem::read_symlink(backup), "/dev/zero");
        } else {
            EXPECT_TRUE(ReadFile(backup) == bytes);
            EXPECT_TRUE(ReadFile(path) == bytes);  // kept until a save replaces it
        }
    }
}

// A settings file behind a link to itself and a "config" that is a plain file were
// only logged, and every named file came without the reason it was not read. Each
// is named now, with why; a nested file is refused before the archive reads it.
TEST(ConfigManagerLocalTest, RefusedSettingsAreNamedWithTheirReason) {
    std::string nested = "<?xml version=\"1.0\"?>\n<!DOCTYPE boost_serialization>\n<boost_serialization>";
    for (int i = 0; i < 100000; ++i) {
        nested += "<a>";
    }
    enum Kind { kBytes, kSelfLink, kConfigIsAFile };
    const struct {
        const char* what;
        const char* file;  // in "config"
        Kind kind;
        std::string bytes;
        const char* named;   // the path named, beneath the program folder
        const char* reason;  // how the reason starts
        bool keptAside;
    } kCases[] = {
        {"a link to itself", "eventsetting.xml", kSelfLink, "", "config/eventsetting.xml",
         "It cannot be opened: Too many levels of symbolic links", true},
        {"nested 100,000 deep", "general.xml", kBytes, nested, "config/general.xml",
         "It is damaged at line 3: elements nested more than 256 deep", true},
        {"damaged", "filter.xml", kBytes, "<?xml damaged", "config/filter.xml", "It is damaged at line 1: ",
         true},
        {"one byte over the limit", "component.xml", kBytes, std::string(kMaxSettingsBytes + 1, ' '),
         "config/component.xml", "It is too large: ", true},
        {"\"config\" a plain file", "", kConfigIsAFile, "", "config", "It is not a folder", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path() + "config/" + c.file;
        std::filesystem::create_directories(dir.Path() + "config");
        if (c.kind == kBytes) {
            WriteFile(path, c.bytes);
        } else if (c.kind == kSelfLink) {
            std::filesystem::create_symlink(c.file, path);
        } else {
            std::filesystem::remove(dir.Path() + "config");
            WriteFile(dir.Path() + "config", "a plain file");
        }
        LogCapture log;
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        const auto& unread = manager.GetUnreadFiles();
        ASSERT_EQ(unread.size(), 1u);
        EXPECT_EQ(unread[0].path, dir.Path() + c.named);
        EXPECT_TRUE(unread[0].reason.StartsWith(c.reason)) << unread[0].reason;
        EXPECT_EQ(unread[0].keptAs.empty(), !c.keptAside) << unread[0].keptAs;
        EXPECT_EQ(unread[0].leftAlone, !c.keptAside);
        if (c.kind == kBytes) {
            EXPECT_TRUE(ReadFile(unread[0].keptAs) == c.bytes);
        }
    }
}

// The language file, read before the others, neither waits on a pipe nor reads a
// device: the language is then unknown.
TEST(ConfigManagerLocalTest, LanguageFileThatIsNoFileIsNotRead) {
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a link to /dev/zero");
        TempDir dir;
        const std::string path = dir.Path() + "tarvine.ini";
        if (pipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", path);
        }
        const int code = RunInChild([&] {
            BoundChild();
            ConfigManagerLocal manager;
            return manager.GetLanguage(dir.Path()) == 1 ? 0 : 10;
        });
        EXPECT_EQ(code, 0);
    }
}

// A save killed before its rename left "<file>.tmp<pid>.<n>" beside the file. A start
// removes the program's own temporary files that no writer holds, whatever the pid
// in their names, and nothing else: a save under way in another process keeps its
// own. Reading the language, as the options do each time they open, removes none.
TEST(ConfigManagerLocalTest, StartRemovesTheTemporaryFilesOfKilledSaves) {
    TempDir dir;
    const std::string config = dir.Path() + "config/";
    const std::string dead = configtest::EndedProcessId();
    ASSERT_FALSE(dead.empty());
    std::filesystem::create_directories(config);
    configtest::HeldTemporary killed(config + "graph.xml", false);
    killed.End();
    const std::string stale[] = {
        config + "filter.xml.tmp" + dead + ".0",
        config + "general.xml.tmp" + dead + ".17",
        config + "nametable.xml.tmp" + dead + ".3",
        config + "filter.xml.tmp1.0",  // pid 1 runs, but holds nothing
        dir.Path() + "tarvine.ini.tmp" + dead + ".2",  // the language file's
        killed.Path(),
    };
    configtest::HeldTemporary saving(config + "filter.xml", false);
    ASSERT_FALSE(saving.Path().empty());
    ASSERT_FALSE(killed.Path().empty());
    const std::string kept[] = {
        saving.Path().substr(config.size()),
        "filter.xml.tmp" + dead,
        "filter.xml.tmp" + dead + ".0.old",
        "filter.xml.tmpx" + dead + ".0",
        "filter.xml.tmp" + dead + ".",
        "notes.txt.tmp" + dead + ".0",  // not a settings file of the program
        "filter.xml.bak",
        "filter.xml",
    };
    for (const std::string& file : stale) {
        if (!Exists(file)) {
            WriteFile(file, "half written");
        }
    }
    for (const std::string& name : kept) {
        if (!Exists(config + name)) {
            WriteFile(config + name, "the user's");
        }
    }
    // A folder of that name is no file the program wrote.
    std::filesystem::create_directories(config + "graph.xml.tmp" + dead + ".1");
    LogCapture log;
    ConfigManagerLocal manager;
    manager.SetBaseDir(dir.Path());
    EXPECT_EQ(manager.GetLanguage(dir.Path()), 1);
    for (const std::string& file : stale) {
        EXPECT_TRUE(Exists(file)) << file << " removed by reading the language";
    }
    manager.LoadAll();
    for (const std::string& file : stale) {
        EXPECT_FALSE(Exists(file)) << file;
        EXPECT_NE(log.Text().find("Removed " + file), std::string::npos) << log.Text();
    }
    for (const std::string& name : kept) {
        EXPECT_EQ(ReadFile(config + name), name == kept[0] ? "being written" : "the user's") << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(config + "graph.xml.tmp" + dead + ".1"));
}

TEST(ConfigManagerLocalTest, LanguageRoundTrip) {
    TempDir dir;
    ConfigManagerLocal manager;
    EXPECT_EQ(manager.GetLanguage(dir.Path()), 1);
    EXPECT_TRUE(manager.SetLanguage(dir.Path(), 7));
    EXPECT_EQ(manager.GetLanguage(dir.Path()), 7);
    EXPECT_EQ(ReadFile(dir.Path() + "tarvine.ini"), "Language=7\n");
    EXPECT_EQ(Mode(dir.Path() + "tarvine.ini"), 0600u);
    // The file holds just the language; anything else is replaced.
    WriteFile(dir.Path() + "tarvine.ini", "[Other]\nKey=1\nLanguage=3\n");
    EXPECT_EQ(manager.GetLanguage(dir.Path()), 1);
    manager.SetLanguage(dir.Path(), 9);
    EXPECT_EQ(ReadFile(dir.Path() + "tarvine.ini"), "Language=9\n");
}

TEST(ConfigManagerLocalTest, UnreadableLanguageFileIsLoggedAndKept) {
    TempDir dir;
    WriteFile(dir.Path() + "tarvine.ini", "Language=7\n");
    chmod((dir.Path() + "tarvine.ini").c_str(), 0);
    ConfigManagerLocal manager;
    LogCapture log;
    {
        const filetest::FileAccessCheck access;
        EXPECT_EQ(manager.GetLanguage(dir.Path()), 1);
        EXPECT_NE(log.Text().find("file=" + dir.Path() + "tarvine.ini, err=Permission denied"),
                  std::string::npos)
            << log.Text();
        manager.SetLanguage(dir.Path(), 9);
    }
    EXPECT_EQ(manager.GetLanguage(dir.Path()), 9);
    chmod((dir.Path() + "tarvine.ini.bak").c_str(), 0600);
    EXPECT_EQ(ReadFile(dir.Path() + "tarvine.ini.bak"), "Language=7\n");
}

// The options report a language that could not be stored: the setter says so
// and names the file.
TEST(ConfigManagerLocalTest, FailedLanguageWriteIsReported) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() + "tarvine.ini/blocked");
    ConfigManagerLocal manager;
    LogCapture log;
    std::string error;
    EXPECT_FALSE(manager.SetLanguage(dir.Path(), 9, &error));
    EXPECT_EQ(error.rfind(dir.Path() + "tarvine.ini: ", 0), 0u) << error;
    EXPECT_GT(error.size(), (dir.Path() + "tarvine.ini: ").size()) << "with the reason";
    EXPECT_NE(log.Text().find("Failed to write " + dir.Path() + "tarvine.ini"), std::string::npos) << log.Text();
    EXPECT_FALSE(manager.SetLanguage(dir.Path(), 9)) << "no error text asked for";
}

TEST(ConfigManagerLocalTest, LanguageOutOfRangeReadsAsUnknown) {
    TempDir dir;
    WriteFile(dir.Path() + "tarvine.ini", "Language=-5\n");
    ConfigManagerLocal manager;
    EXPECT_EQ(manager.GetLanguage(dir.Path()), 1);
    WriteFile(dir.Path() + "tarvine.ini", "\xEF\xBB\xBFLanguage=42\n");
    EXPECT_EQ(manager.GetLanguage(dir.Path()), 42);
}

// An installed program cannot write beside itself: its files go to the user's
// XDG folders instead.
TEST(ConfigManagerLocalTest, ReadOnlyProgramFolderUsesXdgFolders) {
    TempDir dir;
    chmod(dir.Path().c_str(), 0755);
    const std::string program = dir.Path() + "program/";
    const std::string xdg = dir.Path() + "xdg/";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(xdg);
    chmod(xdg.c_str(), 0777);
    const int result = RunInChild([&] {
        if (!BecomeNobody()) {
            return kNoUser;
        }
        setenv("XDG_CONFIG_HOME", (xdg + "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (xdg + "state").c_str(), 1);
        ConfigManagerLocal manager;
        manager.SetBaseDir(program);
        if (manager.GetConfigDir() != xdg + "config/tarvine/config/" ||
            manager.GetLogDir() != xdg + "state/tarvine/log/" ||
            manager.GetTempDir() != xdg + "state/tarvine/temp/") {
            return 1;
        }
        manager.GetGeneralConfig()->SetMaximized(true);
        manager.SaveAll();
        manager.SetLanguage(program, 12);
        return Exists(xdg + "config/tarvine/config/general.xml") && Exists(xdg + "state/tarvine/temp") &&
                       Exists(xdg + "config/tarvine/tarvine.ini") && manager.GetLanguage(program) == 12
                   ? 0
                   : 2;
    });
    if (result == kNoUser) {
        GTEST_SKIP() << "cannot switch to an unprivileged user";
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(FileNamesIn(program).empty());
}

namespace {

// One component's own file holding an entry named "Kept" and one named kPatch, which
// the test then renames in the file's text (no editor would store the names tried).
struct OwnFileCase {
    IConfigManager::Slot slot;
    const char* file;
    std::unique_ptr<ConfigBase> (*make)();
    void (*write)(const std::string& path);
    size_t (*count)(ConfigBase& component);  // entries of the user's list
};

constexpr const char kPatch[] = "PATCHED_NAME";

// An event list of the two sample events, named "Kept" and kPatch.
template <class Config, class Event>
void WriteEvents(const std::string& path, std::vector<Event> sample) {
    Config events;
    sample[0].name = L"Kept";
    sample[1].name = Utf8ToWide(kPatch);
    for (const Event& event : sample) {
        ASSERT_TRUE(events.AddEvent(event));
    }
    ASSERT_TRUE(events.Save(path));
}

const OwnFileCase kOwnFiles[] = {
    {IConfigManager::SLOT_NAME_TABLE, "nametable.xml", Make<NameTableLocal>,
     [](const std::string& path) {
         NameTableLocal table;
         ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.1", L"Kept", 0}, false), RESULT_OK);
         ASSERT_EQ(table.AddEntry(ENTRY_NAME_IP, {L"10.0.0.2", Utf8ToWide(kPatch), 0}, false), RESULT_OK);
         ASSERT_TRUE(table.Save(path));
     },
     [](ConfigBase& c) { return static_cast<INameTable&>(c).GetEntries(ENTRY_NAME_IP).size(); }},
    {IConfigManager::SLOT_GRAPH, "graph.xml", Make<GraphConfigLocal>,
     [](const std::string& path) {
         GraphConfigLocal graphs;
         for (const std::wstring& name : {std::wstring(L"Kept"), Utf8ToWide(kPatch)}) {
             GraphSetting graph;
             graph.graphName = name;
             graph.statistics.push_back({L"phy.general", 0});
             ASSERT_TRUE(graphs.AddGraph(graph));
         }
         ASSERT_TRUE(graphs.Save(path));
     },
     [](ConfigBase& c) { return static_cast<IGraphConfig&>(c).GetGraphs().size(); }},
    {IConfigManager::SLOT_FILTER, "filter.xml", Make<FilterConfigLocal>,
     [](const std::string& path) {
         FilterConfigLocal filters;
         for (const std::wstring& name : {std::wstring(L"Kept"), Utf8ToWide(kPatch)}) {
             auto* filter = new FilterData;
             filter->SetName(name.c_str());
             ASSERT_TRUE(filters.AddFilter(filter));
         }
         ASSERT_TRUE(filters.Save(path));
     },
     [](ConfigBase& c) { return static_cast<IFilterConfig&>(c).GetFilters().size(); }},
    {IConfigManager::SLOT_STAT_EVENT, "statisticevent.xml", Make<StatEventConfigLocal>,
     [](const std::string& path) { WriteEvents<StatEventConfigLocal>(path, eventtest::SampleStatEvents()); },
     [](ConfigBase& c) { return static_cast<IStatEventConfig&>(c).GetEvents().size(); }},
    {IConfigManager::SLOT_PKT_EVENT, "packetevent.xml", Make<PktEventConfigLocal>,
     [](const std::string& path) { WriteEvents<PktEventConfigLocal>(path, eventtest::SamplePktEvents()); },
     [](ConfigBase& c) { return static_cast<IPktEventConfig&>(c).GetEvents().size(); }},
    {IConfigManager::SLOT_PROTO, "protocol.xml", Make<ProtoConfigLocal>,
     [](const std::string& path) {
         ProtoConfigLocal protocols;
         protocols.Load(path + ".none");  // the built-in rows
         ApplicationConfig app;
         app.name = L"Kept";
         app.ports = "7000";
         ASSERT_TRUE(protocols.AddCustomerApplication(app));
         app.name = Utf8ToWide(kPatch);
         app.ports = "7001";
         protocols.GetCustomerConfigs().push_back(app);  // past the editor's check
         ASSERT_TRUE(protocols.Save(path));
     },
     [](ConfigBase& c) { return static_cast<IProtoConfig&>(c).GetCustomerConfigs().size(); }},
};

std::string Patched(std::string text, const std::string& name) {
    const size_t at = text.find(kPatch);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? text : text.replace(at, sizeof kPatch - 1, name);
}

}  // namespace

// The user's own files took names their import refuses: "gateway" and "gateway " both
// loaded, and showed alike. Each component's own file now keeps what its import
// keeps; the start names the file, how many entries were left out and where its
// bytes are kept, and the file itself stays as it was.
TEST(ConfigManagerLocalTest, OwnFilesKeepWhatTheirImportKeeps) {
    const struct {
        const char* what;
        std::string name;  // in place of the second entry's name
    } kNames[] = {
        {"a blank at the end", "Kept "},
        {"a blank at the start", " lead"},
        {"a Braille blank only", "\xE2\xA0\x80"},
        {"an ideographic space at the end", "x\xE3\x80\x80"},
        {"a right-to-left override", "a\xE2\x80\xAE" "b"},
        {"the first entry's name again", "Kept"},
    };
    for (const OwnFileCase& c : kOwnFiles) {
        for (const auto& n : kNames) {
            // An address, not a name, is the name table's key.
            if (n.name == "Kept" && c.slot == IConfigManager::SLOT_NAME_TABLE) {
                continue;
            }
            SCOPED_TRACE(std::string(c.file) + " with " + n.what);
            TempDir dir;
            const std::string path = dir.Path() + "config/" + c.file;
            std::filesystem::create_directories(dir.Path() + "config");
            c.write(path);
            const std::string bytes = Patched(ReadFile(path), n.name);
            WriteFile(path, bytes);

            SlotManager manager;
            manager.SetBaseDir(dir.Path());
            manager.LoadAll();
            ConfigBase& loaded = *manager.GetComponent(c.slot);
            EXPECT_EQ(c.count(loaded), 1u);
            EXPECT_EQ(loaded.GetLeftOutOnLoad(), 1u);
            ASSERT_EQ(manager.GetUnreadFiles().size(), 1u);
            const IConfigManager::UnreadFile& named = manager.GetUnreadFiles()[0];
            EXPECT_EQ(named.path, path);
            EXPECT_EQ(named.leftOut, 1u);
            EXPECT_TRUE(named.reason.StartsWith("1 entry was left out")) << named.reason;
            EXPECT_EQ(named.keptAs, path + ".bak");
            EXPECT_TRUE(ReadFile(path + ".bak") == bytes);
            EXPECT_TRUE(ReadFile(path) == bytes) << "the file itself is unchanged";

            // Its import keeps the same.
            std::unique_ptr<ConfigBase> fresh = c.make();
            if (auto* exchange = dynamic_cast<ExchangeConfig*>(fresh.get())) {
                ImportCounts counts;
                ASSERT_TRUE(exchange->Import(path, counts));
                EXPECT_EQ(c.count(*fresh), c.count(loaded));
            }
        }
    }
}

// A refused "tarvine.ini" was only logged: the language silently fell back. It is
// named at start with its reason, and kept aside, like every refused settings file.
TEST(ConfigManagerLocalTest, RefusedLanguageFileIsNamedAtStart) {
    enum Kind { kPipe, kDeviceLink, kFolder, kTooLarge };
    const struct {
        const char* what;
        Kind kind;
        const char* reason;
    } kCases[] = {
        {"a pipe", kPipe, "It is not a regular file."},
        {"a link to /dev/zero", kDeviceLink, "It is not a regular file."},
        {"a folder", kFolder, "It is not a regular file."},
        {"one byte over 64 KB", kTooLarge, "It is too large: 65537 bytes"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path() + "tarvine.ini";
        const std::string large = "Language=7\n" + std::string((64u << 10) + 1 - 11, '#');
        switch (c.kind) {
            case kPipe: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
            case kDeviceLink: std::filesystem::create_symlink("/dev/zero", path); break;
            case kFolder: std::filesystem::create_directories(path + "/inside"); break;
            case kTooLarge: WriteFile(path, large); break;
        }
        const int code = RunInChild([&] {
            BoundChild();
            ConfigManagerLocal manager;
            manager.SetBaseDir(dir.Path());
            if (manager.GetLanguage(dir.Path()) != 1) {
                return 9;
            }
            manager.LoadAll();
            const auto& unread = manager.GetUnreadFiles();
            if (unread.size() != 1 || unread[0].path != path) {
                return 10;
            }
            if (!unread[0].reason.StartsWith(c.reason)) {
                return 11;
            }
            return unread[0].keptAs == path + ".bak" ? 0 : 12;
        });
        // -1: the start did not end; 9: a language was read; 10: not named; 11: without
        // its reason; 12: not kept aside.
        EXPECT_EQ(code, 0);
        if (c.kind == kTooLarge) {
            EXPECT_TRUE(ReadFile(path + ".bak") == large);
            EXPECT_TRUE(ReadFile(path) == large) << "the file itself is unchanged";
        }
    }
}

// With "<file>.bak" to "<file>.bak100" all taken, a damaged settings file was neither
// kept aside, as the start box promised, nor saved over, and the run's settings were
// lost with only a log line. Its bytes go to a name of this run's own now, and the
// run's settings are saved; no older backup is touched.
TEST(ConfigManagerLocalTest, AllBackupNamesTakenStillKeepsTheFileAside) {
    TempDir dir;
    const std::string path = dir.Path() + "config/general.xml";
    const std::string damaged = "<?xml damaged general";
    WriteFile(path, damaged);
    WriteFile(path + ".bak", "backup 1");
    for (int n = 2; n <= 100; ++n) {
        WriteFile(path + ".bak" + std::to_string(n), "backup " + std::to_string(n));
    }
    {
        ConfigManagerLocal manager;
        manager.SetBaseDir(dir.Path());
        manager.LoadAll();
        ASSERT_EQ(manager.GetUnreadFiles().size(), 1u);
        const IConfigManager::UnreadFile& named = manager.GetUnreadFiles()[0];
        ASSERT_FALSE(named.keptAs.empty()) << named.keepError;
        EXPECT_EQ(named.keptAs.rfind(path + ".bak-", 0), 0u) << named.keptAs;
        EXPECT_EQ(ReadFile(named.keptAs), damaged);
        manager.GetGeneralConfig()->SetMaxTraceFiles(8);
    }
    EXPECT_EQ(ReadFile(path + ".bak"), "backup 1");
    for (int n = 2; n <= 100; ++n) {
        EXPECT_EQ(ReadFile(path + ".bak" + std::to_string(n)), "backup " + std::to_string(n));
    }
    ConfigManagerLocal next;
    next.SetBaseDir(dir.Path());
    next.LoadAll();
    EXPECT_TRUE(next.GetUnreadFiles().empty());
    EXPECT_EQ(next.GetGeneralConfig()->GetMaxTraceFiles(), 8) << "the run's settings were saved";
}

// A file kept aside is copied by the kernel, never read into memory: one refused for
// want of memory is kept all the same, whole, while no allocation of 64 KiB or more
// can be had.
TEST(ConfigManagerLocalTest, AFileIsKeptAsideWithoutBeingReadIntoMemory) {
    TempDir dir;
    const std::string general = dir.Path() + "general.xml";
    std::string bytes(4 << 20, 'x');
    for (size_t i = 0; i < bytes.size(); i += 4099) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    WriteFile(general, bytes);
    LogCapture log;
    std::string backup;
    std::string error;
    bool kept = false;
    {
        const allocrefusal::RefuseFrom refusing(64 * 1024);
        EXPECT_NO_THROW(kept = ConfigOutputFile::KeepAside(general, "could not be read when loaded", backup, error));
    }
    EXPECT_TRUE(kept) << error;
    EXPECT_EQ(backup, general + ".bak");
    EXPECT_EQ(ReadFile(general + ".bak"), bytes);
    EXPECT_EQ(Mode(general + ".bak"), 0600u);
    // Kept again at the next start: the backup that holds the same bytes is named.
    EXPECT_TRUE(ConfigOutputFile::KeepAside(general, "could not be read when loaded", backup, error));
    EXPECT_EQ(backup, general + ".bak");
    EXPECT_FALSE(Exists(general + ".bak2"));
}
