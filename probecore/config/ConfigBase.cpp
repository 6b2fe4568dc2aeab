#include "probecore/include/ConfigBase.h"

#include <new>
#include <utility>

#include "basekit/VaeLogger.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigOutputFile.h"

ConfigBase::~ConfigBase() = default;

bool ConfigBase::Load(const std::string& path) {
    // What a file holds decides what its reading allocates, the component's own copy
    // and merge as much as the parse: an allocation that fails refuses the file.
    try {
        return LoadFile(path);
    } catch (const std::bad_alloc&) {
        ConfigArchive::RefuseForMemory(path);
        return false;
    }
}

const wchar_t* ConfigBase::GetLastError() const {
    return m_lastError.c_str();
}

bool ConfigBase::Refuse(const wxString& text) {
    m_lastError = text.ToStdWstring();
    return false;
}

void ConfigBase::NoteLoaded(const std::string& path, size_t leftOut, std::vector<LeftOutEntry> named) {
    m_leftOutOnLoad = leftOut;
    m_leftOutEntriesOnLoad = std::move(named);
    if (leftOut == 0) {
        return;
    }
    VaeLogger::AddLineV("Config file %s: %zu entries left out, as an import leaves them out", path.c_str(),
                        leftOut);
    // What was left out is still in the file: a save must not replace it unkept.
    ConfigOutputFile::KeepUnread(path);
}
