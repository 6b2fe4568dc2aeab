#pragma once

// The fuzz target of the name data files ("wellknownip.xml", "vendorcode.xml"), apart
// from FuzzTargets.h so that the dissect harnesses do not link probecore. Same contract
// as the targets there; the regression inputs live under tests/fuzz/regressions/datafile/.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "probecore/include/IConfigManager.h"

namespace fuzz {

// A configuration manager with the general options and a name table, whose data files
// are those in dir (ending in "/"); LoadAll and SaveAll do nothing.
class DataFolderManager : public IConfigManager {
public:
    explicit DataFolderManager(std::string dir);
    void LoadAll() override {}
    void SaveAll() override {}
    void SetBaseDir(const std::string&) override {}
    std::string GetBaseDir() override { return m_dir; }
    std::string GetConfigDir() override { return m_dir; }
    std::string GetLogDir() override { return m_dir; }
    std::string GetTempDir() override { return m_dir; }
    std::string FindDataFile(const std::string& name) override;

private:
    std::string m_dir;
};

// The bytes as "wellknownip.xml" of a configuration folder, loaded by the name
// resolver: the file is read, or named unread with a reason (aborts without one).
// Returns "read" or "unread: " and the reason.
std::string DataFileTarget(const uint8_t* data, size_t size);

}  // namespace fuzz
