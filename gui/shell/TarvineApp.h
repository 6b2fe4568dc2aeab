#pragma once

// The program object. Start-up: image and archive handlers, the translation
// catalog, the splash, the single-instance guard, the engine library bound with
// the program's folder, the START line, a message naming the settings files that
// could not be read and where they are kept, the adapter (the configured one, else
// the user's choice), monitoring on it, and the main frame. Exit: the engine
// released, the END line, the help window closed. GUI thread.

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

#include "probecore/include/IConfigManager.h"

struct AdapterInfo;
class wxSingleInstanceChecker;
class wxSplashScreen;

class TarvineApp : public wxApp {
public:
    TarvineApp();
    ~TarvineApp() override;

    // False ends the program at once (OnExit does not run): another instance
    // runs, or the user cancelled the adapter choice.
    bool OnInit() override;
    int OnExit() override;

    // The steps of OnInit.
    bool InitLocale();
    bool ShowSplash();
    bool CheckSingleInstance();
    // One message box naming each settings file the engine could not read at start
    // and where its contents are kept; nothing after a clean start.
    void ReportUnreadSettings();
    // That message's text; empty for no files.
    static wxString UnreadSettingsText(const std::vector<IConfigManager::UnreadFile>& files);
    // Fills adapter and promiscuous from the configuration or the adapter dialog
    // (whose choice it stores); false when the user cancelled it.
    bool SelectStartupAdapter(AdapterInfo& adapter, bool& promiscuous);

protected:
    // The program's folder, with its trailing separator: the configuration, the
    // log and the catalogs are found from it. Tests give a folder of their own.
    virtual wxString GetProgramDir() const;

private:
    // Destroys the splash when it has not closed itself yet.
    void CloseSplash();
    // The end of a start-up that failed: no END line.
    bool FailStartup();

    wxLocale m_locale;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    // The splash destroys itself after its time-out: held weakly, never dangling.
    wxWeakRef<wxSplashScreen> m_splash;
};

wxDECLARE_APP(TarvineApp);
