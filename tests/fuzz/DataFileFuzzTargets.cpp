#include "tests/fuzz/DataFileFuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "probecore/config/GeneralConfigLocal.h"
#include "probecore/config/NameResolver.h"
#include "probecore/config/NameTableLocal.h"
#include "probecore/config/XmlNesting.h"
#include "tests/fuzz/FuzzFolder.h"

namespace fuzz {
namespace {

std::string FaultText(const XmlFault& fault) {
    return fault.kind == XmlFault::none ? std::string("nothing")
                                        : fault.what + " at line " + std::to_string(fault.line);
}

}  // namespace

DataFolderManager::DataFolderManager(std::string dir) : m_dir(std::move(dir)) {
    Adopt(SLOT_GENERAL, m_generalConfig = new GeneralConfigLocal);
    Adopt(SLOT_NAME_TABLE, m_nameTable = new NameTableLocal);
}

std::string DataFolderManager::FindDataFile(const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(m_dir + name, error) ? m_dir + name : std::string();
}

std::string GuardDisagreement(std::string_view xml, unsigned maxDepth) {
    const XmlFault parsed = ParseXmlElements(xml, {}, maxDepth, "UTF-8");
    const XmlFault scanned = ScanXmlNesting(xml, maxDepth);
    // Past a point where the parser fails, it builds nothing more: the guard may count on.
    const bool agree = parsed.kind == XmlFault::malformed ||
                       (parsed.kind == scanned.kind && parsed.line == scanned.line);
    return agree ? std::string()
                 : "at depth " + std::to_string(maxDepth) + " the parser found " + FaultText(parsed) +
                       ", the guard " + FaultText(scanned);
}

std::string DataFileTarget(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const unsigned depth : {1u, 3u, kMaxXmlNesting}) {
        const std::string disagreement = GuardDisagreement(bytes, depth);
        if (!disagreement.empty()) {
            std::fprintf(stderr, "%s\n", disagreement.c_str());
            std::abort();
        }
    }
    static const FuzzFolder folder("datafile");  // removed at exit
    const std::string path = folder.Path() + "wellknownip.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    std::string outcome = "read";
    {
        DataFolderManager manager(folder.Path());
        NameResolver::SetConfigManager(&manager);
        NameResolver::SetConfigManager(nullptr);
        const auto& unread = manager.GetUnreadFiles();
        if (!unread.empty()) {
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
