/*
 * Tries the input as the data file wellknownip.xml, placed in a folder that a small manager serves
 * to NameResolver. The outcome says whether the manager then lists the file as unread, and with
 * what reason.
 */
#include "tests/fuzz/DataFileFuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/NameResolver.h"
#include "probecore/config/NameTableLocal.h"
#include "tests/fuzz/FuzzFolder.h"

namespace fuzz {

// Both components keep their freshly constructed state; nothing is loaded into them here.
DataFolderManager::DataFolderManager(std::string dir) : m_dir(std::move(dir)) {
    Adopt(SLOT_GENERAL, m_generalConfig = new GeneralConfigLocal);
    Adopt(SLOT_NAME_TABLE, m_nameTable = new NameTableLocal);
}

std::string DataFolderManager::FindDataFile(const std::string& name) {
    std::error_code error;
    // With the error code, a failed lookup does not throw and counts as a missing file, giving an
    // empty string.
    return std::filesystem::exists(m_dir + name, error) ? m_dir + name : std::string();
}

std::string DataFileTarget(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const FuzzFolder folder("datafile");  // removed at exit
    const std::string path = folder.Path() + "wellknownip.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    std::string outcome = "read";
    {
        DataFolderManager manager(folder.Path());
        NameResolver::SetConfigManager(&manager);
        // Detached while the manager still exists, as it is destroyed at the end of this block.
        NameResolver::SetConfigManager(nullptr);
        const auto& unread = manager.GetUnreadFiles();
        if (!unread.empty()) {
            // Only one file was written, so a second entry or an empty reason is an error.
            if (unread.size() != 1 || unread[0].reason.empty()) {
                std::fprintf(stderr, "a data file that was not read is not named with its reason\n");
                std::abort();
            }
            outcome = "unread: " + unread[0].reason.utf8_string();
        }
    }
    std::remove(path.c_str());
    return outcome;
}

}  // namespace fuzz
