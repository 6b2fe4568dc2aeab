#include "probecore/config/ConfigManagerLocal.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <cerrno>
#include <utility>

#include "basekit/text/Utf8Codec.h"
#include "basekit/VaeLogger.h"
#include "probecore/config/AdvEventConfigLocal.h"
#include "probecore/config/AppFolders.h"
#include "probecore/config/ComponentConfigLocal.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigOutputFile.h"
#include "probecore/config/DissectConfigLocal.h"
#include "probecore/config/EventSettingLocal.h"
#include "probecore/config/FilterConfigLocal.h"
#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/GraphConfigLocal.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/PktEventConfigLocal.h"
#include "probecore/config/ProtoConfigLocal.h"
#include "probecore/config/StatEventConfigLocal.h"
#include "probecore/include/EditableName.h"

namespace {

struct SlotFiles {
    const char* file;
    const char* defaultFile;  // null: none ships
};

// In slot order.
constexpr SlotFiles kSlotFiles[IConfigManager::SLOT_COUNT] = {
    {"general.xml", nullptr},
    {"dissect.xml", nullptr},
    {"protocol.xml", "protocol.dft"},
    {"graph.xml", "graph.dft"},
    {"filter.xml", "filter.dft"},
    {"nametable.xml", nullptr},
    {"eventsetting.xml", nullptr},
    {"advancedevent.xml", nullptr},
    {"statisticevent.xml", "statisticevent.dft"},
    {"packetevent.xml", "packetevent.dft"},
    {"component.xml", nullptr},
};

// Anything at path, a link that loops or a file the system will not show included: only
// a missing file (or a folder on its way that is a plain file) lets a shipped one stand in.
bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

ConfigManagerLocal::ConfigManagerLocal() {
    // One line per built component, in slot order.
    Adopt(SLOT_GENERAL, m_generalConfig = new GeneralConfigLocal);
    Adopt(SLOT_DISSECT, m_dissectConfig = new DissectConfigLocal);
    Adopt(SLOT_PROTO, m_protoConfig = new ProtoConfigLocal);
    Adopt(SLOT_GRAPH, m_graphConfig = new GraphConfigLocal);
    Adopt(SLOT_FILTER, m_filterConfig = new FilterConfigLocal);
    Adopt(SLOT_NAME_TABLE, m_nameTable = new NameTableLocal);
    Adopt(SLOT_EVENT_SETTING, m_eventSetting = new EventSettingLocal);
    Adopt(SLOT_ADV_EVENT, m_advEventConfig = new AdvEventConfigLocal);
    Adopt(SLOT_STAT_EVENT, m_statEventConfig = new StatEventConfigLocal);
    Adopt(SLOT_PKT_EVENT, m_pktEventConfig = new PktEventConfigLocal);
    Adopt(SLOT_COMPONENT, m_componentConfig = new ComponentConfigLocal);
}

ConfigManagerLocal::~ConfigManagerLocal() {
    SaveAll();
}

void ConfigManagerLocal::SetBaseDir(const std::string& dir) {
    // A folder without its trailing separator would put "config" beside it.
    m_baseDir = AppFolders::WithSeparator(dir);
    m_configRoot = AppFolders::GetConfigRoot(m_baseDir);
    m_stateRoot = AppFolders::GetStateRoot(m_baseDir);
    MakeSureDirExists(GetConfigDir());
    MakeSureDirExists(GetLogDir());
    MakeSureDirExists(GetTempDir());
}

std::string ConfigManagerLocal::FindDataFile(const std::string& name) {
    const std::string own = GetConfigDir() + name;
    if (FileExists(own)) {
        return own;
    }
    for (const std::string& dir : AppFolders::GetDataDirs(m_baseDir)) {
        if (FileExists(dir + name)) {
            return dir + name;
        }
    }
    return std::string();
}

std::string ConfigManagerLocal::GetLoadPath(Slot slot) {
    const std::string path = GetConfigDir() + kSlotFiles[slot].file;
    // Only a missing file falls back; a damaged one is the user's and is reported.
    if (kSlotFiles[slot].defaultFile == nullptr || FileExists(path)) {
        return path;
    }
    const std::string fallback = FindDataFile(kSlotFiles[slot].defaultFile);
    return fallback.empty() ? path : fallback;
}

void ConfigManagerLocal::LoadAll() {
    const bool logging = wxLog::EnableLogging(false);
    m_unreadFiles.clear();
    // A plain file where the folder should be: no file in it can be read, and
    // naming it once says more than naming every file it cannot hold.
    std::string folder = GetConfigDir();
    folder.pop_back();
    struct stat info {};
    const bool noFolder = stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    if (noFolder) {
        VaeLogger::AddLineV("The configuration folder %s is not a folder: no settings are read or saved",
                            folder.c_str());
        m_unreadFiles.push_back(UnreadFile{
            folder, std::string(),
            _("It is not a folder, so no settings file can be read from it or saved in it."), true});
    }
    for (const SlotFiles& files : kSlotFiles) {
        ConfigOutputFile::RemoveStaleTemps(GetConfigDir() + files.file);
    }
    ConfigOutputFile::RemoveStaleTemps(GetLanguagePathIn(m_configRoot));
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        ConfigBase* component = GetComponent(Slot(slot));
        if (component == nullptr) {
            continue;
        }
        const std::string path = GetLoadPath(Slot(slot));
        // The user's own file that exists but was not read, or not whole, holds their
        // settings: its bytes are kept aside now, so start-up can say where and why. (A
        // shipped default file is the program's, and a missing file is a first start;
        // a link that loops is no missing file.)
        const bool own = path == GetConfigDir() + kSlotFiles[slot].file && !noFolder;
        if (!component->Load(path)) {
            if (own && ConfigArchive::LastReport().failure != ConfigReadFailure::missing) {
                KeepAsideForUser(UnreadFile{path, std::string(), ConfigArchive::LastReport().cause});
                // What the component holds now is its defaults, not the user's: the file
                // stays where it is until an edit saves over it (the protocols' merge of
                // the built-in table into nothing read marked it changed).
                component->SetNeedSave(false);
            }
        } else if (own && component->GetLeftOutOnLoad() > 0) {
            const size_t leftOut = component->GetLeftOutOnLoad();
            UnreadFile partly{path, std::string(), LeftOutText(leftOut)};
            partly.leftOut = leftOut;
            for (const LeftOutEntry& entry : component->GetLeftOutEntriesOnLoad()) {
                partly.leftOutEntries.push_back(::LeftOutEntryText(entry));
            }
            KeepAsideForUser(std::move(partly));
        }
    }
    // The language file was read before the module root (GetLanguage); one that is
    // there but not read is the user's as much as the components' files.
    const std::string language = GetLanguagePathIn(m_configRoot);
    std::string bytes;
    bool missing = false;
    wxString cause;
    if (!noFolder && !ReadLanguageFile(language, bytes, missing, cause) && !missing) {
        KeepAsideForUser(UnreadFile{language, std::string(), cause});
    }
    wxLog::EnableLogging(logging);
}

wxString ConfigManagerLocal::LeftOutText(size_t count) {
    // Worded for every list: the name check's exact rule is the editors' to tell.
    // The name rule in the words of the editors and imports (NameRuleText).
    return wxString::Format(wxPLURAL("%lu entry was left out, as its import would leave it out: its editor "
                                     "refuses it (a name %s, or a value out of range), the list was full, or a "
                                     "later entry has the same name or address.",
                                     "%lu entries were left out, as its import would leave them out: their "
                                     "editor refuses them (a name %s, or a value out of range), the list was "
                                     "full, or a later entry has the same name or address.",
                                     count),
                            static_cast<unsigned long>(count), NameRuleText());
}

void ConfigManagerLocal::KeepAsideForUser(UnreadFile file) {
    const char* what = file.leftOut > 0 ? "was read with entries left out" : "could not be read when loaded";
    ConfigOutputFile::KeepAside(file.path, what, file.keptAs, file.keepError);
    m_unreadFiles.push_back(std::move(file));
}

void ConfigManagerLocal::SaveAll() {
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        ConfigBase* component = GetComponent(Slot(slot));
        if (component != nullptr && component->IsNeedSave()) {
            component->Save(GetConfigDir() + kSlotFiles[slot].file);
        }
    }
}
