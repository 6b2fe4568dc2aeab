#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "probecore/engine/ConstructFailures.h"
#include "probecore/include/ITraceFileObj.h"
#include "probecore/include/ProbeCoreExport.h"

class DiskTraceFile;
class IConfigManager;
class VaEngineLocal;

// One trace file opened in the program: the indexed file, its dissection front end
// and its analysis engine, filled by post analysis (every packet through the same
// road as a live packet, with the tick following the packets' time).
//
// Threads: Load, SaveAs and the getters on one thread at a time (the GUI thread or
// a job it waits for); DoPostAnalysis on a worker, holding the object's lock for
// its whole run, so ITraceFileObjManager's close (Lock first) waits for it. The
// front end and the engine stay readable by the GUI while the run fills them.
class PROBECORE_API TraceFileObjLocal final : public ITraceFileObj {
public:
    // config: what every engine of this object is configured from; outlives it.
    explicit TraceFileObjLocal(IConfigManager& config);
    // Deletes the engine, the front end and the file, in this order. May run with
    // the object's lock held (the manager's close).
    ~TraceFileObjLocal() override;
    TraceFileObjLocal(const TraceFileObjLocal&) = delete;
    TraceFileObjLocal& operator=(const TraceFileObjLocal&) = delete;

    // Opens path by its content and indexes it (progress through callback), then
    // builds the front end and a configured engine. The result is also kept
    // (GetLastError); on failure the object has no front end and no engine. An
    // allocation that fails refuses the file: RESULT_FAILED, refusal OutOfMemory.
    uint32_t Load(const std::string& path, ProgressCallback callback, void* context) override;
    void Close() override;
    // Every packet, or only the shown ones when filteredOnly and a filter is in force.
    bool SaveAs(const char* path, TraceFileType type, bool filteredOnly,
                SaveReport* report = nullptr) override;
    IDissectEngine* GetDissectEngine() override;
    // RESULT_OK when every packet went through; RESULT_CANCELLED when the callback
    // stopped the run (the packets so far stay analysed); 0 for a medium other than
    // Ethernet; the read result when the first packet cannot be read. Progress is
    // reported every 2000 packets (percent, never 100), and asked again after 2000
    // ticks without a packet report, so that Cancel is heard in a run of ticks.
    // An allocation that fails stops the run: RESULT_FAILED, logged, the packets so
    // far analysed.
    uint32_t DoPostAnalysis(ProgressCallback callback, void* context) override;
    IVaEngine* GetVaEngine() override;
    void Lock() override;
    void Unlock() override;

private:
    // Load's and DoPostAnalysis' work; may throw std::bad_alloc.
    uint32_t LoadFile(const std::string& path, ProgressCallback callback, void* context);
    uint32_t Analyse(ProgressCallback callback, void* context);

    IConfigManager& m_config;
    std::unique_ptr<DiskTraceFile> m_file;
    std::unique_ptr<IDissectEngine> m_dissect;
    std::unique_ptr<VaEngineLocal> m_engine;
    ConstructFailures m_constructFailures;  // the reading thread of a post analysis
    // The object's lock: a flag under m_mutex, so it may be held across calls and
    // the object deleted while it is held.
    std::mutex m_mutex;
    std::condition_variable m_unlocked;
    bool m_locked = false;
};
