#include "probecore/include/ConfigBase.h"

ConfigBase::~ConfigBase() = default;

const wchar_t* ConfigBase::GetLastError() const {
    return m_lastError.c_str();
}

bool ConfigBase::Refuse(const wxString& text) {
    m_lastError = text.ToStdWstring();
    return false;
}
