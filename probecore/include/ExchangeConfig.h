#pragma once

#include <memory>
#include <string>

#include "basekit/ProgressCallback.h"
#include "probecore/include/ConfigBase.h"
#include "probecore/include/ImportCounts.h"

// A configuration component whose list the user also exports to and imports from
// exchange files (filters, graphs, name tables, statistic and packet events). An
// import runs in two steps, so that a large file parses off the window's thread:
// NewImport hands out one FileImport of the file; its Read parses on any thread and
// its Apply merges on the GUI thread. Import does both at once. What a merge does
// with the file's entries is said by each component's interface.
class PROBECORE_API ExchangeConfig : public ConfigBase {
public:
    // One import of one file into the component that made it. Owned by the caller,
    // who keeps that component alive until Apply has run.
    class FileImport {
    public:
        virtual ~FileImport() = default;
        // Reads and parses the file into an object of the import's own, touching
        // nothing of the component: any thread, once. progress (optional) hears how
        // far it is and may stop it.
        virtual void Read(ProgressCallback progress, void* context) = 0;
        // Read was stopped by its progress (nothing was logged).
        virtual bool IsCancelled() const = 0;
        // Merges what Read read into the component, counting what became of the
        // file's entries (counts zeroed first). False when the file was not read
        // whole: the list is then unchanged and GetLastError holds the reason for the
        // user (the file, and what was wrong with it). GUI thread, once, after Read.
        virtual bool Apply(ImportCounts& counts) = 0;
    };

    // A new import of the exchange file at path (UTF-8). GUI thread.
    virtual std::unique_ptr<FileImport> NewImport(const std::string& path) = 0;

    // Reads and merges the file at path on the calling thread, the GUI thread, as
    // a FileImport's Read and Apply do (counts zeroed when it fails). Only a regular
    // file of at most the component's limit is read: a larger one is refused unread.
    bool Import(const std::string& path, ImportCounts& counts);
    bool Import(const std::string& path);

    // Refuses the file at path that an import of target could not read or merge for
    // want of memory: logged, and target's last error says so (empty when even that
    // text cannot be had). False.
    static bool RefuseForMemory(ExchangeConfig& target, const std::string& path);

private:
    // The one FileImport (ConfigArchive.h): it refuses with the read's reason.
    template <class T>
    friend class ArchiveImport;
};
