#include "probecore/include/ExchangeConfig.h"

bool ExchangeConfig::Import(const std::string& path, ImportCounts& counts) {
    const std::unique_ptr<FileImport> file = NewImport(path);
    file->Read(nullptr, nullptr);
    return file->Apply(counts);
}

bool ExchangeConfig::Import(const std::string& path) {
    ImportCounts counts;
    return Import(path, counts);
}
