#include "probecore/include/ConfigBase.h"

#include <utility>

#include "basekit/VaeLogger.h"
#include "probecore/config/ConfigOutputFile.h"

ConfigBase::~ConfigBase() = default;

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
