#pragma once

// The program object. Start-up: image and archive handlers, the translation
// catalog, the splash, the single-instance guard, the engine library bound with
// the program's folder, the START line, the adapter (the configured one, else
// the user's choice), monitoring on it, and the main frame. Exit: the engine
// released, the END line, the help window closed. GUI thread.

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/weakref.h>

#include <memory>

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
