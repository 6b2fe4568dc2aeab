/*
 * Holds the general options in memory between a load and a save. Getters read the fields directly,
 * simple setters hand the new value to the inherited Update, and the initial values below stand
 * until LoadFile or a setter replaces them. The module options exist twice: the edited set, which
 * is saved, and the active set, which LoadFile refreshes from it.
 */
#pragma once

#include <list>
#include <string>

#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/ProbeCoreExport.h"

namespace boost::serialization {
// Declared here so that the friend line below needs no Boost header in the files that include this
// one.
class access;
}

// The general options, "general.xml" (root "general_config").
class PROBECORE_API GeneralConfigLocal : public IGeneralConfig {
public:
    GeneralConfigLocal();

    bool LoadFile(const std::string& path) override;
    bool Save(const std::string& path) override;

    std::wstring GetDefaultPath() const override { return m_defaultPath; }
    void SetDefaultPath(const std::wstring& path) override { Update(m_defaultPath, path); }
    void AddRecentFile(const std::wstring& path) override;
    void RemoveRecentFile(const std::wstring& path) override;
    std::wstring GetRecentFile(unsigned index) const override;
    // Refers to the live list, so later calls of AddRecentFile, RemoveRecentFile or LoadFile
    // change what the caller sees. A caller that edits while looping should loop over a copy.
    const std::list<std::wstring>& GetRecentFiles() const override { return m_recentFiles; }

    void SetAdapterName(const std::string& name) override { Update(m_adapterName, name); }
    std::string GetAdapterName() const override { return m_adapterName; }
    void SetAdapterType(int type) override { Update(m_adapterType, type); }
    int GetAdapterType() const override { return m_adapterType; }
    void SetPromiscuousMode(bool promiscuous) override { Update(m_promisMode, promiscuous); }
    bool GetPromiscuousMode() const override { return m_promisMode; }

    int GetMaxTraceFiles() const override { return m_maxTracefiles; }
    int GetUpdateInterval() const override { return m_updateInterval; }
    // The text is stored as a std::wstring and converted on each call, so the caller gets an
    // object of its own.
    wxString GetFontDesc() const override { return m_fontDesc; }
    bool IsMaximized() const override { return m_maximized; }
    bool GetResolution() const override { return m_resolution; }
    bool SetMaxTraceFiles(int count) override { return Update(m_maxTracefiles, count); }
    bool SetUpdateInterval(int seconds) override { return Update(m_updateInterval, seconds); }
    bool SetFontDesc(const wxString& description) override;
    bool SetMaximized(bool maximized) override { return Update(m_maximized, maximized); }
    bool SetResolution(bool resolution) override { return Update(m_resolution, resolution); }

    const WindowsState& GetWindowsState() const override { return m_windowsState; }
    bool SetWindowsState(const WindowsState& state) override { return Update(m_windowsState, state); }
    const MatrixConfig& GetDefaultMatrixConfig() const override;
    const MatrixConfig& GetMatrixConfig() const override { return m_matrixConfig; }
    bool SetMatrixConfig(const MatrixConfig& config) override { return Update(m_matrixConfig, config); }
    const PlotConfig& GetDefaultPlotConfig() const override;
    const PlotConfig& GetPlotConfig() const override { return m_plotConfig; }
    bool SetPlotConfig(const PlotConfig& config) override { return Update(m_plotConfig, config); }
    const CaptureConfig& GetDefaultCaptureConfig() const override;
    const CaptureConfig& GetCaptureConfig() const override { return m_captureConfig; }
    bool SetCaptureConfig(const CaptureConfig& config) override { return Update(m_captureConfig, config); }
    const ModuleConfig& GetDefaultModuleConfig() const override;
    const ModuleConfig& GetModuleConfig() const override { return m_moduleConfig; }
    // The set engines go by. After SetModuleConfig it differs from GetModuleConfig until the next
    // LoadFile copies the edited set over.
    const ModuleConfig& GetActiveModuleConfig() const override { return m_activeModuleConfig; }
    bool SetModuleConfig(const ModuleConfig& config) override { return Update(m_moduleConfig, config); }

    bool IsWarningEnabled(int id) const override;
    void EnableWarning(int id, bool enable) override;

private:
    // serialize is private, and Boost reaches it through this class.
    friend class boost::serialization::access;
    // Defined in the .cpp file, so code that archives this class has to be instantiated there.
    template <class Archive>
    void serialize(Archive& archive, unsigned version);

    // Numbers from a file into the ranges the options allow.
    void ClampRead(const std::string& path);

    std::wstring m_defaultPath;
    std::list<std::wstring> m_recentFiles;  // most recent first
    std::string m_adapterName;
    // The initial numbers lie within the ranges ClampRead applies: 0 in 0 to 2 here, 1 in 1 to
    // 3600 for m_updateInterval, 5 in 1 to 10 for m_maxTracefiles.
    int32_t m_adapterType = 0;
    bool m_promisMode = true;
    int32_t m_updateInterval = 1;
    int32_t m_maxTracefiles = 5;
    std::wstring m_fontDesc;
    bool m_maximized = false;
    bool m_resolution = true;
    WindowsState m_windowsState;
    MatrixConfig m_matrixConfig;
    PlotConfig m_plotConfig;
    CaptureConfig m_captureConfig;
    ModuleConfig m_moduleConfig;
    ModuleConfig m_activeModuleConfig;  // not written
    // Indexed by warning id, true for enabled. The constructor fills it, as it has no initializer
    // here.
    bool m_warningConfig[kWarningCount];
};
