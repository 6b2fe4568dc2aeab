#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "probecore/include/ProbeCoreExport.h"

class ConfigBase;
class IGeneralConfig;
class IDissectConfig;
class IProtoConfig;
class IGraphConfig;
class IFilterConfig;
class INameTable;
class IEventSetting;
class IAdvEventConfig;
class IStatEventConfig;
class IPktEventConfig;
class IComponentConfig;

// The configuration store: owns the eleven configuration components, knows the
// folders they live in, loads them all at start-up and writes the changed ones.
// Created by the module root, which calls SetBaseDir and LoadAll, and deleted by it
// at exit (the deletion first saves what changed). GUI thread only; nothing is locked.
//
// A component plugs in with its interface (derived from ConfigBase), its Local class,
// and one line in the ConfigManagerLocal constructor, e.g.
//     Adopt(SLOT_PROTO, m_protoConfig = new ProtoConfigLocal);
// Its file and default-file names already stand in the slot table of
// ConfigManagerLocal.cpp; until a slot is adopted its getter answers null and
// LoadAll and SaveAll pass it by.
class PROBECORE_API IConfigManager {
public:
    // The components in member order, which is also the order of creation,
    // loading, saving and deletion.
    enum Slot {
        SLOT_GENERAL,
        SLOT_DISSECT,
        SLOT_PROTO,
        SLOT_GRAPH,
        SLOT_FILTER,
        SLOT_NAME_TABLE,
        SLOT_EVENT_SETTING,
        SLOT_ADV_EVENT,
        SLOT_STAT_EVENT,
        SLOT_PKT_EVENT,
        SLOT_COMPONENT,
        SLOT_COUNT
    };

    IConfigManager() = default;
    // Deletes the components in slot order.
    virtual ~IConfigManager();
    // The manager owns its components: it is never copied.
    IConfigManager(const IConfigManager&) = delete;
    IConfigManager& operator=(const IConfigManager&) = delete;

    // Loads every component from its file in the configuration folder, or from its
    // default file when the user has no file yet. Never fails: a component that
    // cannot read its file logs why and keeps what it had; that file's bytes are
    // kept in a backup beside it at once (GetUnreadFiles tells which and where).
    // First removes the temporary files that killed saves of these files and of the
    // language file left (ConfigOutputFile::RemoveStaleTemps).
    virtual void LoadAll() = 0;
    // A settings file that existed at start-up but could not be read (damaged, or
    // not readable): its component kept its built-in defaults; or one that was read
    // with entries left out (leftOut). Also the language file when it could not be
    // read, a shipped data file that could not be read, and a configuration folder
    // that is no folder.
    struct UnreadFile {
        UnreadFile() = default;
        UnreadFile(std::string path, std::string keptAs, wxString reason, bool leftAlone = false)
            : path(std::move(path)), keptAs(std::move(keptAs)), reason(std::move(reason)), leftAlone(leftAlone) {}

        std::string path;    // the file, UTF-8
        std::string keptAs;  // where its bytes are kept ("<path>.bak" ...); empty when
                             // they could not be kept aside and stay at path until the
                             // component is next saved
        wxString reason;     // translated, one sentence: why it was not read
        bool leftAlone = false;  // never written by the program (a data file, a folder
                                 // that is no folder): its bytes stay where they are
        size_t leftOut = 0;      // the file was read, but this many of its entries were
                                 // left out (ConfigBase::GetLeftOutOnLoad); reason says so
        std::vector<wxString> leftOutEntries;  // the first few of them (at most kLeftOutNamed),
                                               // each its name or address and why, translated:
                                               // "\"10.0.0.1\": a later entry has the same
                                               // name or address"
        std::string keepError;   // why its bytes could not be kept aside (keptAs empty):
                                 // the program then never writes over it
    };
    // The files the last LoadAll could not read (or read with entries left out), in
    // slot order, then the language file, then the data files
    // the name resolver could not read (AddUnreadFile); empty after a clean start.
    // For the program to tell the user at start-up. GUI thread.
    const std::vector<UnreadFile>& GetUnreadFiles() const { return m_unreadFiles; }
    // Adds a file read after LoadAll that could not be read. GUI thread.
    void AddUnreadFile(UnreadFile file) { m_unreadFiles.push_back(std::move(file)); }

    // Writes every component whose changed flag is set; failures are logged by the
    // component, which stays marked and is written again next time.
    virtual void SaveAll() = 0;
    // dir: the program's folder. Chooses the configuration, log and temp folders
    // (beneath dir when it is writable, else the user's XDG folders) and creates them.
    virtual void SetBaseDir(const std::string& dir) = 0;
    virtual std::string GetBaseDir() = 0;
    // Each ends with "/".
    virtual std::string GetConfigDir() = 0;
    virtual std::string GetLogDir() = 0;
    virtual std::string GetTempDir() = 0;
    // The path of a read-only data file that ships with the program (".dft" default
    // files, "wellknownip.xml", "vendorcode.xml"): the first of the configuration
    // folder, the program's "config" folder and the install's share/tarvine that
    // holds it; empty when none does.
    virtual std::string FindDataFile(const std::string& name) = 0;

    // Null only for a component that is not built yet.
    IGeneralConfig* GetGeneralConfig() const { return m_generalConfig; }
    IDissectConfig* GetDissectConfig() const { return m_dissectConfig; }
    IProtoConfig* GetProtoConfig() const { return m_protoConfig; }
    IGraphConfig* GetGraphConfig() const { return m_graphConfig; }
    IFilterConfig* GetFilterConfig() const { return m_filterConfig; }
    INameTable* GetNameTable() const { return m_nameTable; }
    IEventSetting* GetEventSetting() const { return m_eventSetting; }
    IAdvEventConfig* GetAdvEventConfig() const { return m_advEventConfig; }
    IStatEventConfig* GetStatEventConfig() const { return m_statEventConfig; }
    IPktEventConfig* GetPktEventConfig() const { return m_pktEventConfig; }
    IComponentConfig* GetComponentConfig() const { return m_componentConfig; }

    // The interface language ("Language" in "tarvine.ini"), read before the module
    // root is initialised. folder: the program's folder; the file lives there when
    // it is writable, else in the user's XDG configuration folder. 1 when the file or
    // the key is missing. Only reads (the options read it each time they open): what
    // a killed save of the file left is removed by LoadAll.
    int GetLanguage(const wxString& folder) const;
    // Replaces "tarvine.ini" with one holding just the language (mode 0600, written
    // through a temporary file). False when the file could not be written: the
    // failure is logged and, with error, "<path>: <reason>" is put there.
    bool SetLanguage(const wxString& folder, int language, std::string* error = nullptr);

protected:
    // Creates dir and its missing parents; failures show later, when files are written.
    static void MakeSureDirExists(const std::string& dir);
    // The language file of a configuration root (AppFolders::GetConfigRoot).
    static std::string GetLanguagePathIn(const std::string& configRoot);
    // Reads the language file at path as every settings file is read: from one
    // descriptor, a regular file of a few kilobytes at most. False when it was not
    // read: missing when there is none (the first start), else cause (translated,
    // one sentence) says why, the log too, and the file is kept from being written
    // over.
    static bool ReadLanguageFile(const std::string& path, std::string& bytes, bool& missing, wxString& cause);

    // Takes ownership of component as the component of an empty slot.
    void Adopt(Slot slot, ConfigBase* component);
    // Null for a slot not adopted.
    ConfigBase* GetComponent(Slot slot) const { return m_components[slot]; }

    IGeneralConfig* m_generalConfig = nullptr;
    IDissectConfig* m_dissectConfig = nullptr;
    IProtoConfig* m_protoConfig = nullptr;
    IGraphConfig* m_graphConfig = nullptr;
    IFilterConfig* m_filterConfig = nullptr;
    INameTable* m_nameTable = nullptr;
    IEventSetting* m_eventSetting = nullptr;
    IAdvEventConfig* m_advEventConfig = nullptr;
    IStatEventConfig* m_statEventConfig = nullptr;
    IPktEventConfig* m_pktEventConfig = nullptr;
    IComponentConfig* m_componentConfig = nullptr;
    // Filled by LoadAll.
    std::vector<UnreadFile> m_unreadFiles;

private:
    // The same objects as the typed members, as their common base, in slot order.
    ConfigBase* m_components[SLOT_COUNT] = {};
};
