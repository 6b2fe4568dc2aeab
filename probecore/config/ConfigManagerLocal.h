#pragma once

#include <string>

#include "probecore/include/ImportCounts.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/ProbeCoreExport.h"

// The configuration store of the program (see IConfigManager). The slot table in
// the .cpp gives each component's file and default file; the constructor adopts one
// component per built slot.
class PROBECORE_API ConfigManagerLocal : public IConfigManager {
public:
    ConfigManagerLocal();
    // Saves every changed component before the components are deleted.
    ~ConfigManagerLocal() override;

    void LoadAll() override;
    void SaveAll() override;
    void SetBaseDir(const std::string& dir) override;
    std::string GetBaseDir() override { return m_baseDir; }
    std::string GetConfigDir() override { return m_configRoot + "config/"; }
    std::string GetLogDir() override { return m_stateRoot + "log/"; }
    std::string GetTempDir() override { return m_stateRoot + "temp/"; }
    std::string FindDataFile(const std::string& name) override;

    // The file a slot is read from: its own file in the configuration folder, or,
    // while that does not exist, its shipped default file when it has one.
    std::string GetLoadPath(Slot slot);

    // What the start box says of a file read with count entries left out. Translated.
    static wxString LeftOutText(size_t count);

private:
    // Keeps the bytes of the user's file aside (ConfigOutputFile::KeepAside) and adds
    // it, with where they went or why they could not go, to the unread files.
    void KeepAsideForUser(UnreadFile file);

    std::string m_baseDir;
    std::string m_configRoot;  // holds "config/"
    std::string m_stateRoot;   // holds "log/" and "temp/"
};
