#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <list>
#include <string>
#if wxUSE_GUI
#include <wx/font.h>
#include <wx/settings.h>
#endif

#include "probecore/include/ConfigBase.h"
#include "probecore/include/ProbeCoreExport.h"

// Every record starts with its defaults. Colours are unsigned 32-bit numbers in the
// layout each record names (the GUI kit's StoredColour converts each layout).

// The main window's state.
struct WindowsState {
    bool maximize = true;
    wxRect mainRect{-1, -1, -1, -1};
    bool showStatbar = true;
    bool showToolbar = true;

    bool operator==(const WindowsState&) const = default;
};

// The node statistic of the matrix map, as stored in MatrixConfig::showCondition:
// the map ranks and sizes its nodes by it, and the options page lists it in this
// order. Stored files hold the number.
enum MatrixShowCondition : int32_t {
    MatrixShowPackets = 0,  // packets in plus packets out
    MatrixShowBytes = 1,    // bytes in plus bytes out
};

// Options of the matrix-map drawing; the view gives the other enumerations their meaning.
struct MatrixConfig {
    int32_t matrixType = 0;  // 0 the IP map, 1 the MAC map
    uint32_t maxHostCount = 100;
    int32_t nodeRanking = 1;    // 0 lowest, 1 highest
    int32_t showCondition = MatrixShowPackets;  // a MatrixShowCondition
    bool showTrack = false;
    bool tightMode = true;
    // Colours 0x00BBGGRR: red in the low byte, then green, then blue.
    uint32_t trackColor = 0x0000FF;
    uint32_t backgroundColor = 0x333333;
    uint32_t activeLineColor = 0x00FF00;
    uint32_t normalLineColor = 0x0080C0;
    uint32_t movingLineColor = 0x808080;
    uint32_t hostNodeColor = 0x408080;
    uint32_t hostNameColor = 0x408080;
    uint32_t dockingSignColor = 0xFFFF00;

    bool operator==(const MatrixConfig&) const = default;
};

// Options of the program's charts.
struct PlotConfig {
    bool showLegend = true;
    bool showFullName = false;
    // Colours 0x00RRGGBB: red in bits 16 to 23, green 8 to 15, blue 0 to 7.
    uint32_t titleColor = 0x000000;
    uint32_t backgroundColor = 0xFFFFFF;
    uint32_t textColor = 0x000000;
    uint32_t stripe1Color = 0xFFFFFF;
    uint32_t stripe2Color = 0xF2F8FF;
    uint32_t borderColor = 0x000000;

    bool operator==(const PlotConfig&) const = default;
};

// Options of a capture.
struct CaptureConfig {
    int32_t bufferSize = 16;  // megabytes, 1 to 256
    // A saved filter that packets must pass; none of that name (or empty): all pass.
    std::wstring filterName;
    // A full buffer is saved as the next numbered file and the capture goes on;
    // otherwise a full buffer ends the capture.
    bool autoSaveEnable = false;
    std::wstring autoSavePath;
    std::wstring autoSavePrefix = L"tarvine_";
    int32_t autoSaveCount = 20;  // files, 1 to 1000; the capture ends after the last
    bool doPostAnalysis = true;
    bool disableMonitor = false;  // live packets are captured but not analysed
    bool showDialog = true;       // the options are shown at each capture start

    bool operator==(const CaptureConfig&) const = default;
};

// Which analysis modules the engines run and how many entries their tables hold.
struct ModuleConfig {
    bool netOverview = true;
    bool ipChecksum = true;
    bool transChecksum = true;
    bool icmpAnalysis = true;
    bool ipHost = true;
    uint32_t ipHostCount = 5000;  // 100 to 100000, as the other table sizes
    bool ipMatrix = true;
    uint32_t ipMatrixCount = 5000;
    bool phyOverview = true;
    bool arpAnalysis = true;
    bool macHost = true;
    uint32_t macHostCount = 5000;
    bool macMatrix = true;
    uint32_t macMatrixCount = 5000;
    bool phyVlan = true;
    uint32_t phyVlanCount = 500;  // 100 to 4096

    bool operator==(const ModuleConfig&) const = default;
};

// The general options of "general.xml": file dialogs, recent files, the adapter,
// views, the option records and the warning switches. Setters store what they are
// given and mark the component changed only when the stored value differs; those
// returning bool return true exactly then. Besides reading the file, Load takes the
// module options that engines apply (GetActiveModuleConfig), also when the read fails.
class PROBECORE_API IGeneralConfig : public ConfigBase {
public:
    // Warning numbers run from 0 to kWarningCount - 1.
    static constexpr int kWarningCount = 21;
    static constexpr unsigned kMaxRecentFiles = 9;

    virtual std::wstring GetDefaultPath() const = 0;
    virtual void SetDefaultPath(const std::wstring& path) = 0;
    // Moves path to the front (an equal entry is removed first); keeps the 9 most
    // recent. Always marks the component changed.
    virtual void AddRecentFile(const std::wstring& path) = 0;
    virtual void RemoveRecentFile(const std::wstring& path) = 0;
    // Most recent first; empty when index is out of range.
    virtual std::wstring GetRecentFile(unsigned index) const = 0;
    virtual const std::list<std::wstring>& GetRecentFiles() const = 0;

    virtual void SetAdapterName(const std::string& name) = 0;
    virtual std::string GetAdapterName() const = 0;
    // The adapter kind as AdapterInfo gives it (1 loopback, 2 network adapter).
    virtual void SetAdapterType(int type) = 0;
    virtual int GetAdapterType() const = 0;
    virtual void SetPromiscuousMode(bool promiscuous) = 0;
    virtual bool GetPromiscuousMode() const = 0;

    virtual int GetMaxTraceFiles() const = 0;
    // View refresh period in seconds.
    virtual int GetUpdateInterval() const = 0;
    // The interface font as wxFont::GetNativeFontInfoDesc gives it; empty for the default.
    virtual wxString GetFontDesc() const = 0;
    virtual bool IsMaximized() const = 0;
    virtual bool GetResolution() const = 0;
    virtual bool SetMaxTraceFiles(int count) = 0;
    virtual bool SetUpdateInterval(int seconds) = 0;
    virtual bool SetFontDesc(const wxString& description) = 0;
    virtual bool SetMaximized(bool maximized) = 0;
    virtual bool SetResolution(bool resolution) = 0;

    virtual const WindowsState& GetWindowsState() const = 0;
    virtual bool SetWindowsState(const WindowsState& state) = 0;
    virtual const MatrixConfig& GetDefaultMatrixConfig() const = 0;
    virtual const MatrixConfig& GetMatrixConfig() const = 0;
    virtual bool SetMatrixConfig(const MatrixConfig& config) = 0;
    virtual const PlotConfig& GetDefaultPlotConfig() const = 0;
    virtual const PlotConfig& GetPlotConfig() const = 0;
    virtual bool SetPlotConfig(const PlotConfig& config) = 0;
    virtual const CaptureConfig& GetDefaultCaptureConfig() const = 0;
    virtual const CaptureConfig& GetCaptureConfig() const = 0;
    virtual bool SetCaptureConfig(const CaptureConfig& config) = 0;
    virtual const ModuleConfig& GetDefaultModuleConfig() const = 0;
    // As stored and edited by the options.
    virtual const ModuleConfig& GetModuleConfig() const = 0;
    // The copy taken at the last Load: what engines apply, so an edit takes effect
    // at the next start.
    virtual const ModuleConfig& GetActiveModuleConfig() const = 0;
    // Stores the edited options only; the active copy stays.
    virtual bool SetModuleConfig(const ModuleConfig& config) = 0;

    // False for a negative id, true for ids from kWarningCount on.
    virtual bool IsWarningEnabled(int id) const = 0;
    // Ignored unless 0 <= id < kWarningCount.
    virtual void EnableWarning(int id, bool enable) = 0;

#if wxUSE_GUI
    // The font calls are the program's: the library itself runs without the GUI
    // toolkit and keeps the font as its description.
    wxFont GetFont() const {
        const wxFont font(GetFontDesc());
        return font.IsOk() ? font : GetDefaultFont();
    }
    static wxFont GetDefaultFont() {
        return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    }
    bool SetFont(const wxFont& font) {
        return SetFontDesc(font.GetNativeFontInfoDesc());
    }
#endif
};
