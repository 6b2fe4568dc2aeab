#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "probecore/include/ProbeCoreExport.h"

class ITraceFileObj;

// The open trace files, one object per file, keyed by the file's canonical path.
// GUI thread only. Closing an object takes its lock first, so a running post
// analysis ends before the object goes.
class PROBECORE_API ITraceFileObjManager {
public:
    ITraceFileObjManager() = default;
    ITraceFileObjManager(const ITraceFileObjManager&) = delete;
    ITraceFileObjManager& operator=(const ITraceFileObjManager&) = delete;
    virtual ~ITraceFileObjManager();

    // A new, unloaded object.
    virtual ITraceFileObj* CreateTraceFileObj() = 0;

    // The object open for path, or a new unloaded one entered under its key.
    ITraceFileObj* GetTraceFileObj(const std::string& path);
    bool IsFileOpened(const std::string& path);
    void CloseTraceFileObj(const std::string& path);
    void CloseAllTraceFileObj();
    uint32_t GetTraceFileCount() const;

private:
    std::string GetKey(const std::string& path);
    ITraceFileObj* FindTraceFileObj(const std::string& path);

    std::map<std::string, ITraceFileObj*> m_objects;
};
