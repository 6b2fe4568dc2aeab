#pragma once

#include <cstdint>
#include <string>

#include "basekit/ProgressCallback.h"
#include "dissect/TraceFile.h"
#include "probecore/include/ProbeCoreExport.h"

class IDissectEngine;
class IVaEngine;

// DoPostAnalysis of a file whose link type the engine does not analyse (only
// Ethernet is); the log says which type it was.
constexpr ResultCode RESULT_MEDIUM_NOT_SUPPORTED = 0x80640001;

// One trace file opened in the program: the file, its dissection front end and
// its analysis engine, filled by post analysis. Created, closed and deleted by
// ITraceFileObjManager; Load and the getters on the GUI thread, DoPostAnalysis on
// a worker thread (it holds the object's lock for its whole run).
class PROBECORE_API ITraceFileObj {
public:
    virtual ~ITraceFileObj() = default;

    // Opens and indexes path (progress through callback), then builds the front
    // end and the engine. The result (1 = success, else a ResultCode) is kept.
    virtual uint32_t Load(const std::string& path, ProgressCallback callback, void* context) = 0;
    virtual void Close() = 0;
    // report (may be null): see IDissectEngine::SaveAs.
    virtual bool SaveAs(const char* path, TraceFileType type, bool filteredOnly, SaveReport* report = nullptr) = 0;
    // Null until Load succeeded.
    virtual IDissectEngine* GetDissectEngine() = 0;
    // Runs every packet through the engine; 1 on success, RESULT_CANCELLED when the
    // callback stopped it, RESULT_MEDIUM_NOT_SUPPORTED for a file that is not
    // Ethernet, else the result of reading its first packet.
    virtual uint32_t DoPostAnalysis(ProgressCallback callback, void* context) = 0;
    // Null until Load succeeded.
    virtual IVaEngine* GetVaEngine() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;

    uint32_t GetLastError() const { return m_lastError; }
    void SetLastError(uint32_t result) { m_lastError = result; }
    // Where the loaded file is damaged (cut short, a record of impossible length):
    // it opened with the packets before that point. Kind None for a whole file.
    const TraceFileDamage& GetLoadDamage() const { return m_loadDamage; }
    void SetLoadDamage(const TraceFileDamage& damage) { m_loadDamage = damage; }
    // Why the last Load refused the file, when its reader could say (a pcapng file,
    // a header cut short, a field out of range); kind None otherwise.
    const TraceFileRefusal& GetLoadRefusal() const { return m_loadRefusal; }
    void SetLoadRefusal(const TraceFileRefusal& refusal) { m_loadRefusal = refusal; }

private:
    uint32_t m_lastError = 0;
    TraceFileDamage m_loadDamage;
    TraceFileRefusal m_loadRefusal;
};
