/*
 * Reads, writes and edits the general options, which are kept in one file. The serialize templates
 * describe the nested records, and the member serialize strings them into one archive, with the
 * same code serving both directions. LoadFile fills a copy, brings its numbers into range with
 * ClampRead and only then replaces the object; the module options in force are then copied to the
 * active set. The recent-file methods raise the changed flag themselves, the other setters go
 * through Update, and a successful Save clears the flag.
 */
#include "probecore/config/GeneralConfigLocal.h"

#include <wx/filename.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "probecore/config/ConfigArchive.h"

// The records are written by free functions, so each field's element is named
// "config.<field>" (and "rect.<field>") wherever the record stands.

template <class Archive>
void serialize(Archive& archive, wxRect& rect, unsigned /*version*/) {
    // The macro takes the element name from the text of its argument, so renaming the parameter
    // rect would rename the elements in the file. The & operator writes or reads depending on the
    // archive, so the order of these lines is the order in the file both ways.
    archive& BOOST_SERIALIZATION_NVP(rect.x);
    archive& BOOST_SERIALIZATION_NVP(rect.y);
    archive& BOOST_SERIALIZATION_NVP(rect.width);
    archive& BOOST_SERIALIZATION_NVP(rect.height);
}

// mainRect is a record itself and goes through the wxRect function above, which nests its four
// numbers under config.mainRect.
template <class Archive>
void serialize(Archive& archive, WindowsState& config, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(config.maximize);
    archive& BOOST_SERIALIZATION_NVP(config.mainRect);
    archive& BOOST_SERIALIZATION_NVP(config.showStatbar);
    archive& BOOST_SERIALIZATION_NVP(config.showToolbar);
}

// matrixType, nodeRanking and showCondition are stored as numbers; ClampRead holds each to 0 or 1
// after a read.
template <class Archive>
void serialize(Archive& archive, MatrixConfig& config, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(config.matrixType);
    archive& BOOST_SERIALIZATION_NVP(config.maxHostCount);
    archive& BOOST_SERIALIZATION_NVP(config.nodeRanking);
    archive& BOOST_SERIALIZATION_NVP(config.showCondition);
    archive& BOOST_SERIALIZATION_NVP(config.showTrack);
    archive& BOOST_SERIALIZATION_NVP(config.tightMode);
    archive& BOOST_SERIALIZATION_NVP(config.trackColor);
    archive& BOOST_SERIALIZATION_NVP(config.backgroundColor);
    archive& BOOST_SERIALIZATION_NVP(config.activeLineColor);
    archive& BOOST_SERIALIZATION_NVP(config.normalLineColor);
    archive& BOOST_SERIALIZATION_NVP(config.movingLineColor);
    archive& BOOST_SERIALIZATION_NVP(config.hostNodeColor);
    archive& BOOST_SERIALIZATION_NVP(config.hostNameColor);
    archive& BOOST_SERIALIZATION_NVP(config.dockingSignColor);
}

template <class Archive>
void serialize(Archive& archive, PlotConfig& config, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(config.showLegend);
    archive& BOOST_SERIALIZATION_NVP(config.showFullName);
    archive& BOOST_SERIALIZATION_NVP(config.titleColor);
    archive& BOOST_SERIALIZATION_NVP(config.backgroundColor);
    archive& BOOST_SERIALIZATION_NVP(config.textColor);
    archive& BOOST_SERIALIZATION_NVP(config.stripe1Color);
    archive& BOOST_SERIALIZATION_NVP(config.stripe2Color);
    archive& BOOST_SERIALIZATION_NVP(config.borderColor);
}

// bufferSize and autoSaveCount are bounded by ClampRead after a read; the other fields stay as the
// file gives them.
template <class Archive>
void serialize(Archive& archive, CaptureConfig& config, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(config.bufferSize);
    archive& BOOST_SERIALIZATION_NVP(config.filterName);
    archive& BOOST_SERIALIZATION_NVP(config.autoSaveEnable);
    archive& BOOST_SERIALIZATION_NVP(config.autoSavePath);
    archive& BOOST_SERIALIZATION_NVP(config.autoSavePrefix);
    archive& BOOST_SERIALIZATION_NVP(config.autoSaveCount);
    archive& BOOST_SERIALIZATION_NVP(config.doPostAnalysis);
    archive& BOOST_SERIALIZATION_NVP(config.disableMonitor);
    archive& BOOST_SERIALIZATION_NVP(config.showDialog);
}

// Serves m_moduleConfig only, as the active set of the same type is not part of the archive. The
// five counts are bounded by ClampRead once the whole file is in.
template <class Archive>
void serialize(Archive& archive, ModuleConfig& config, unsigned /*version*/) {
    archive& BOOST_SERIALIZATION_NVP(config.netOverview);
    archive& BOOST_SERIALIZATION_NVP(config.ipChecksum);
    archive& BOOST_SERIALIZATION_NVP(config.transChecksum);
    archive& BOOST_SERIALIZATION_NVP(config.icmpAnalysis);
    archive& BOOST_SERIALIZATION_NVP(config.ipHost);
    archive& BOOST_SERIALIZATION_NVP(config.ipHostCount);
    archive& BOOST_SERIALIZATION_NVP(config.ipMatrix);
    archive& BOOST_SERIALIZATION_NVP(config.ipMatrixCount);
    archive& BOOST_SERIALIZATION_NVP(config.phyOverview);
    archive& BOOST_SERIALIZATION_NVP(config.arpAnalysis);
    archive& BOOST_SERIALIZATION_NVP(config.macHost);
    archive& BOOST_SERIALIZATION_NVP(config.macHostCount);
    archive& BOOST_SERIALIZATION_NVP(config.macMatrix);
    archive& BOOST_SERIALIZATION_NVP(config.macMatrixCount);
    archive& BOOST_SERIALIZATION_NVP(config.phyVlan);
    archive& BOOST_SERIALIZATION_NVP(config.phyVlanCount);
}

namespace {

// The GetDefault methods return references to these four objects. They have static storage, so
// such a reference stays good even after the component it was asked from is deleted.
const MatrixConfig kDefaultMatrixConfig{};
const PlotConfig kDefaultPlotConfig{};
const CaptureConfig kDefaultCaptureConfig{};
const ModuleConfig kDefaultModuleConfig{};

// Ranges of the numbers the options edit; the adapter kinds are those of AdapterInfo.
constexpr int32_t kMaxAdapterType = 2;
// Upper ends only: ClampRead passes 1 as the lower end for this range and the next three.
constexpr int32_t kMaxUpdateInterval = 3600;
constexpr int32_t kMaxTraceFiles = 10;
constexpr int32_t kMaxBufferSize = 256;
constexpr int32_t kMaxAutoSaveCount = 1000;
// The lower end serves the VLAN count too, so its range is 100 to 4096 while the other tables may
// go up to 100000.
constexpr uint32_t kMinTableSize = 100;
constexpr uint32_t kMaxTableSize = 100000;
constexpr uint32_t kMaxVlanCount = 4096;

}  // namespace

// A plain bool array has no defined content until it is filled, so each warning is switched on
// here. LoadFile builds on these values, since it reads over a copy of the object.
GeneralConfigLocal::GeneralConfigLocal() {
    std::fill(std::begin(m_warningConfig), std::end(m_warningConfig), true);
}

// A field that is to outlive the session must be listed here. m_activeModuleConfig is left out
// because LoadFile derives it from m_moduleConfig.
template <class Archive>
void GeneralConfigLocal::serialize(Archive& archive, unsigned /*version*/) {
    using boost::serialization::make_nvp;
    archive& BOOST_SERIALIZATION_NVP(m_defaultPath);
    // The name is spelled out because the macro would make it from the whole argument, the AsList
    // call included.
    archive& make_nvp("m_recentFiles", AsList(m_recentFiles));
    archive& BOOST_SERIALIZATION_NVP(m_adapterName);
    archive& BOOST_SERIALIZATION_NVP(m_adapterType);
    archive& BOOST_SERIALIZATION_NVP(m_promisMode);
    archive& BOOST_SERIALIZATION_NVP(m_updateInterval);
    archive& BOOST_SERIALIZATION_NVP(m_maxTracefiles);
    archive& BOOST_SERIALIZATION_NVP(m_fontDesc);
    archive& BOOST_SERIALIZATION_NVP(m_maximized);
    archive& BOOST_SERIALIZATION_NVP(m_resolution);
    archive& BOOST_SERIALIZATION_NVP(m_windowsState);
    archive& BOOST_SERIALIZATION_NVP(m_matrixConfig);
    archive& BOOST_SERIALIZATION_NVP(m_plotConfig);
    archive& BOOST_SERIALIZATION_NVP(m_captureConfig);
    archive& BOOST_SERIALIZATION_NVP(m_moduleConfig);
    archive& BOOST_SERIALIZATION_NVP(m_warningConfig);
}

// The result tells only whether the file was read. The active module set is refreshed either way:
// after a failed first load it gets the defaults, after a failed later one whatever m_moduleConfig
// holds by then, edits included.
bool GeneralConfigLocal::LoadFile(const std::string& path) {
    // Read into a copy: a failed read leaves everything as it was, and a shorter
    // warning array in the file keeps the switches it does not list.
    GeneralConfigLocal loaded(*this);
    const bool read = ConfigArchive::Read(path, loaded, kMaxSettingsBytes);
    if (read) {
        // Done on the copy, before the move, so the live object does not take over a number that
        // is still out of range.
        loaded.ClampRead(path);
        // The copy is given this object's own flag, so a load neither raises nor clears it, even
        // when ClampRead has corrected a number.
        loaded.SetNeedSave(IsNeedSave());
        *this = std::move(loaded);
    }
    // Engines apply the options of the last load, or the defaults when there is no file.
    m_activeModuleConfig = m_moduleConfig;
    return read;
}

// The flag is cleared only once the write has succeeded. After a failed write the changes still
// count as unsaved, so a later save can try again.
bool GeneralConfigLocal::Save(const std::string& path) {
    if (!ConfigArchive::Write(path, "general_config", *this)) {
        return false;
    }
    SetNeedSave(false);
    return true;
}

// Each value goes with the file's path and its element name, so that a correction can be logged.
// An update interval of 5000 comes down to 3600, and one of 0 goes up to 1.
void GeneralConfigLocal::ClampRead(const std::string& path) {
    ConfigArchive::Clamp(path, "m_adapterType", m_adapterType, 0, kMaxAdapterType);
    ConfigArchive::Clamp(path, "m_updateInterval", m_updateInterval, 1, kMaxUpdateInterval);
    ConfigArchive::Clamp(path, "m_maxTracefiles", m_maxTracefiles, 1, kMaxTraceFiles);
    ConfigArchive::Clamp(path, "config.matrixType", m_matrixConfig.matrixType, 0, 1);
    ConfigArchive::Clamp(path, "config.nodeRanking", m_matrixConfig.nodeRanking, 0, 1);
    ConfigArchive::Clamp(path, "config.showCondition", m_matrixConfig.showCondition, 0, 1);
    ConfigArchive::Clamp(path, "config.bufferSize", m_captureConfig.bufferSize, 1, kMaxBufferSize);
    ConfigArchive::Clamp(path, "config.autoSaveCount", m_captureConfig.autoSaveCount, 1, kMaxAutoSaveCount);
    ModuleConfig& modules = m_moduleConfig;
    ConfigArchive::Clamp(path, "config.ipHostCount", modules.ipHostCount, kMinTableSize, kMaxTableSize);
    ConfigArchive::Clamp(path, "config.ipMatrixCount", modules.ipMatrixCount, kMinTableSize, kMaxTableSize);
    ConfigArchive::Clamp(path, "config.macHostCount", modules.macHostCount, kMinTableSize, kMaxTableSize);
    ConfigArchive::Clamp(path, "config.macMatrixCount", modules.macMatrixCount, kMinTableSize, kMaxTableSize);
    ConfigArchive::Clamp(path, "config.phyVlanCount", modules.phyVlanCount, kMinTableSize, kMaxVlanCount);
    // The menu of recent files has nine places.
    if (m_recentFiles.size() > kMaxRecentFiles) {
        ConfigArchive::LogClamped(path, "m_recentFiles count", m_recentFiles.size(), kMaxRecentFiles);
        // The list runs from the most recent file to the oldest, so cutting at the end drops the
        // oldest. With nine places, a file that lists twelve loses its last three.
        m_recentFiles.resize(kMaxRecentFiles);
    }
}

// A path already listed moves to the front instead of standing twice, which is why it is removed
// first: adding C to A, B, C gives C, A, B. One call adds one entry, so dropping one from the back
// is enough to keep the limit.
void GeneralConfigLocal::AddRecentFile(const std::wstring& path) {
    RemoveRecentFile(path);
    m_recentFiles.push_front(path);
    if (m_recentFiles.size() > kMaxRecentFiles) {
        m_recentFiles.pop_back();
    }
    // RemoveRecentFile sets the flag only when it finds the path, so a path new to the list needs
    // this line.
    SetNeedSave(true);
}

// Paths are compared as the platform compares file names: where case does not count, "Trace.cap"
// and "trace.cap" are the same entry. A path that is not listed changes nothing and leaves the
// flag alone.
void GeneralConfigLocal::RemoveRecentFile(const std::wstring& path) {
    const bool caseSensitive = wxFileName::IsCaseSensitive();
    const wxString wanted(path);
    for (auto it = m_recentFiles.begin(); it != m_recentFiles.end(); ++it) {
        if (wanted.IsSameAs(wxString(*it), caseSensitive)) {
            // Erasing invalidates the iterator, so the loop must end here and not go on to the
            // increment.
            m_recentFiles.erase(it);
            SetNeedSave(true);
            return;
        }
    }
}

// Index 0 is the most recent file. An index past the end gives an empty string, as does every
// index into an empty list.
std::wstring GeneralConfigLocal::GetRecentFile(unsigned index) const {
    if (index >= m_recentFiles.size()) {
        return std::wstring();
    }
    // A list has no access by index, so this walks from the front; the test above keeps it from
    // passing the end.
    return *std::next(m_recentFiles.begin(), index);
}

// Converted first, so that Update gets a value of the field's own type.
bool GeneralConfigLocal::SetFontDesc(const wxString& description) {
    return Update(m_fontDesc, description.ToStdWstring());
}

const MatrixConfig& GeneralConfigLocal::GetDefaultMatrixConfig() const {
    return kDefaultMatrixConfig;
}

const PlotConfig& GeneralConfigLocal::GetDefaultPlotConfig() const {
    return kDefaultPlotConfig;
}

const CaptureConfig& GeneralConfigLocal::GetDefaultCaptureConfig() const {
    return kDefaultCaptureConfig;
}

const ModuleConfig& GeneralConfigLocal::GetDefaultModuleConfig() const {
    return kDefaultModuleConfig;
}

// A negative id counts as off and one past the array as on, so a warning without a switch is still
// reported. The order of the last test matters: || stops at the first true operand, so the array
// is read only for 0 to kWarningCount - 1.
bool GeneralConfigLocal::IsWarningEnabled(int id) const {
    if (id < 0) {
        return false;
    }
    return id >= kWarningCount || m_warningConfig[id];
}

// Ids without a switch are ignored, so IsWarningEnabled goes on answering false for -1 and true
// for kWarningCount.
void GeneralConfigLocal::EnableWarning(int id, bool enable) {
    if (id >= 0 && id < kWarningCount) {
        Update(m_warningConfig[id], enable);
    }
}
