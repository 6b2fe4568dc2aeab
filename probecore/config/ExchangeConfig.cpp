/*
 * Imports a file in two steps, Read and then Apply, and turns a failed allocation in either into
 * an ordinary refusal.
 */
#include "probecore/include/ExchangeConfig.h"

#include <new>

#include "probecore/config/ConfigArchive.h"

bool ExchangeConfig::Import(const std::string& path, ImportCounts& counts) {
    try {
        const std::unique_ptr<FileImport> file = NewImport(path);
        file->Read(nullptr, nullptr);
        return file->Apply(counts);
    } catch (const std::bad_alloc&) {
        // Apply may have counted some entries before memory ran out, so the partial counts are
        // discarded.
        counts = ImportCounts();
        return RefuseForMemory(*this, path);
    }
}

bool ExchangeConfig::RefuseForMemory(ExchangeConfig& target, const std::string& path) {
    ConfigArchive::RefuseForMemory(path);
    // Passing on the reason can itself run out of memory, hence the second attempt without one.
    try {
        return target.Refuse(ConfigArchive::LastReport().reason);
    } catch (const std::bad_alloc&) {
        return target.Refuse(wxString());  // an empty text takes no memory
    }
}

bool ExchangeConfig::Import(const std::string& path) {
    ImportCounts counts;
    return Import(path, counts);
}
