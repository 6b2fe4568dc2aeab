#include "probecore/include/IConfigManager.h"

#include <unistd.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/mstream.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "basekit/VaeLogger.h"
#include "probecore/config/AppFolders.h"
#include "probecore/config/ConfigArchive.h"
#include "probecore/config/ConfigOutputFile.h"
#include "probecore/include/ConfigBase.h"

namespace {

constexpr const char kLanguageFile[] = "tarvine.ini";
constexpr const char kLanguageKey[] = "Language";
constexpr int kUnknownLanguage = 1;
// The file holds one short line.
constexpr uint64_t kMaxLanguageFileBytes = 64u << 10;

std::string LanguagePath(const wxString& folder) {
    return AppFolders::GetConfigRoot(folder.utf8_string()) + kLanguageFile;
}

}  // namespace

IConfigManager::~IConfigManager() {
    for (ConfigBase*& component : m_components) {
        delete component;
        component = nullptr;
    }
}

void IConfigManager::Adopt(Slot slot, ConfigBase* component) {
    assert(slot >= 0 && slot < SLOT_COUNT && m_components[slot] == nullptr);
    m_components[slot] = component;
}

std::string IConfigManager::GetLanguagePathIn(const std::string& configRoot) {
    return configRoot + kLanguageFile;
}

void IConfigManager::MakeSureDirExists(const std::string& dir) {
    const wxString name = wxString::FromUTF8(dir);
    if (!wxFileName::DirExists(name)) {
        // Not a box of the toolkit's own at start: LoadAll names a configuration
        // folder that is no folder, and the log says when it cannot be written.
        wxLogNull quiet;
        wxFileName::Mkdir(name, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
}

bool IConfigManager::ReadLanguageFile(const std::string& path, std::string& bytes, bool& missing, wxString& cause) {
    ConfigArchive::ReadReport report;
    const bool read = ConfigArchive::ReadBytes(path, kMaxLanguageFileBytes, bytes, report);
    ConfigArchive::KeepUnreadSettings(path, report);
    missing = report.failure == ConfigReadFailure::missing;
    cause = report.cause;
    return read;
}

int IConfigManager::GetLanguage(const wxString& folder) const {
    wxLogNull quiet;
    const std::string path = LanguagePath(folder);
    // A missing file is the first start; any other failure is logged, and the file is
    // kept when the language is next written (LoadAll names it to the user).
    std::string bytes;
    bool missing = false;
    wxString cause;
    if (!ReadLanguageFile(path, bytes, missing, cause)) {
        return kUnknownLanguage;
    }
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxFileConfig config(stream, wxConvAuto());
    long language = config.Read(kLanguageKey, static_cast<long>(kUnknownLanguage));
    // A number the toolkit has no language for would be handed to the locale as is.
    if (language < wxLANGUAGE_DEFAULT || language > wxLANGUAGE_USER_DEFINED) {
        VaeLogger::AddLineV("%s: Language = %ld is no language, %d used", path.c_str(), language,
                            kUnknownLanguage);
        language = kUnknownLanguage;
    }
    return static_cast<int>(language);
}

bool IConfigManager::SetLanguage(const wxString& folder, int language, std::string* error) {
    wxLogNull quiet;
    wxStringInputStream empty(wxEmptyString);
    wxFileConfig config(empty, wxConvAuto());
    config.Write(kLanguageKey, static_cast<long>(language));
    wxStringOutputStream text;
    config.Save(text, wxConvUTF8);

    const std::string path = LanguagePath(folder);
    MakeSureDirExists(AppFolders::GetConfigRoot(folder.utf8_string()));
    ConfigOutputFile file(path);
    if (file.IsOpen()) {
        file.GetStream() << text.GetString().ToStdWstring();
    }
    if (!file.IsOpen() || !file.Commit()) {
        VaeLogger::AddLineV("Failed to write %s: %s", path.c_str(), file.GetError().c_str());
        if (error != nullptr) {
            *error = path + ": " + file.GetError();
        }
        return false;
    }
    return true;
}
