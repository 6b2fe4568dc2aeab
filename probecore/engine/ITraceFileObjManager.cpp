#include "probecore/include/ITraceFileObjManager.h"

#include <wx/filename.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "probecore/include/ITraceFileObj.h"

namespace {

// A post analysis running on a worker holds the object's lock until it ends: wait
// for it, then close and delete the object.
void CloseAndDelete(ITraceFileObj* object) {
    object->Lock();
    object->Close();
    delete object;
}

// Gives the pages a closed file freed back to the system. The allocator keeps
// freed memory for reuse, in the arenas of the threads that took it (the load and
// the analysis run on workers): without this a closed two-million-packet file
// would stay resident, and the next file opened would not always fit in it.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

ITraceFileObjManager::~ITraceFileObjManager() {
    CloseAllTraceFileObj();
}

std::string ITraceFileObjManager::GetKey(const std::string& path) {
    // One file reached by two spellings (relative, "..", a link) is one object. A path
    // that does not resolve (not there yet, or gone) keeps its absolute, normal form.
    std::string key;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        key = resolved;
        free(resolved);
    } else {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        key = ec ? path : absolute.lexically_normal().string();
    }
    if (!wxFileName::IsCaseSensitive()) {
        for (char& c : key) {
            c = char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return key;
}

ITraceFileObj* ITraceFileObjManager::FindTraceFileObj(const std::string& path) {
    const auto it = m_objects.find(GetKey(path));
    return it == m_objects.end() ? nullptr : it->second;
}

ITraceFileObj* ITraceFileObjManager::GetTraceFileObj(const std::string& path) {
    if (ITraceFileObj* open = FindTraceFileObj(path)) {
        return open;
    }
    ITraceFileObj* created = CreateTraceFileObj();
    if (created != nullptr) {
        m_objects[GetKey(path)] = created;
    }
    return created;
}

bool ITraceFileObjManager::IsFileOpened(const std::string& path) {
    return FindTraceFileObj(path) != nullptr;
}

void ITraceFileObjManager::CloseTraceFileObj(const std::string& path) {
    const auto it = m_objects.find(GetKey(path));
    if (it == m_objects.end()) {
        return;
    }
    ITraceFileObj* object = it->second;
    m_objects.erase(it);
    CloseAndDelete(object);
    ReleaseFreedMemory();
}

void ITraceFileObjManager::CloseAllTraceFileObj() {
    while (!m_objects.empty()) {
        const auto first = m_objects.begin();
        ITraceFileObj* object = first->second;
        m_objects.erase(first);
        CloseAndDelete(object);
    }
    ReleaseFreedMemory();
}

uint32_t ITraceFileObjManager::GetTraceFileCount() const {
    return uint32_t(m_objects.size());
}
