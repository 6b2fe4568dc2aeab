/*
 * Takes the program from launch to the main frame and down again. OnInit sets up the log,
 * handlers, views, catalog, splash and instance guard, then initializes the engine, settles the
 * adapter, starts monitoring and opens the frame. A refusal by the guard or a cancelled adapter
 * choice goes through FailStartup, while a program that did start is taken down by OnExit. The
 * splash gives way to the settings report and the adapter dialog and is put back after them,
 * through one weak reference.
 */
#include "gui/shell/TarvineApp.h"

#include <wx/snglinst.h>
#include <wx/splash.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <vector>

#include "basekit/VaeLogger.h"
#include "gui/base/BitmapCache.h"
#include "gui/base/EditorHelpers.h"
#include "gui/base/ProgramKitServices.h"
#include "gui/base/ResourceArchive.h"
#include "gui/contributes/tooltips.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/HelpAccess.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/OneLineTextCtrl.h"
#include "gui/kit/ProgramLog.h"
#include "gui/shell/AdapterDlg.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/TarvineRoot.h"
#include "gui/shell/ViewFolderList.h"
#include "probecore/include/AdapterInfo.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IGeneralConfig.h"
#include "probecore/include/IModuleRoot.h"
#include "probecore/include/IMonitorObj.h"

namespace {

std::string ToLocal(const wxString& text) {
    return std::string(text.utf8_str());
}

}  // namespace

TarvineApp::TarvineApp() = default;
TarvineApp::~TarvineApp() = default;

wxString TarvineApp::GetProgramDir() const {
    return GetAppDir();
}

bool TarvineApp::OnInit() {
    AdapterInfo adapter;
    bool promiscuous = true;
    ProgramLog::Install();
    // The splash loads splash.png, so the image handlers have to be in place before ShowSplash.
    InitResourceHandlers();
    InstallProgramKitServices();
    ShowMessageBoxIcons();
    KeepFrameSizesOfHiddenWindowsOut();
    ShowTreeTooltipsThroughTheDoor();
    KeepOneLineFieldsAtTheirHeight();
    KeepWindowsOnScreen();
    RegisterViewFolders();
    // Loaded before the instance guard, so that the guard's message can already appear translated.
    InitLocale();
    ShowSplash();
    if (!CheckSingleInstance()) {
        return FailStartup();
    }
    IModuleRoot::Initialize(ToLocal(GetProgramDir()));
    // The GUI holds this pointer only while the engine lives: FailStartup and OnExit both set it
    // back to null before they release the engine.
    SetConfigManager(IModuleRoot::GetConfigManager());
    VaeLogger::AddLine("----------------- START -----------------");
    ReportUnreadSettings();
    if (!SelectStartupAdapter(adapter, promiscuous)) {
        return FailStartup();
    }
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    // A missing monitor object and a failed start are treated alike: start-up goes on, and the
    // user is told once the frame is up.
    const bool monitoring = monitor != nullptr && monitor->Start(adapter, promiscuous);
    if (!monitoring) {
        VaeLogger::AddLineV("Monitor start failed on adapter %s", adapter.name.c_str());
    }

    auto* frame = new MainFrame(wxString("Tarvine") + " - " + ProseToWxString(adapter.description), wxDefaultPosition,
                                wxSize(1280, 830));
    CloseSplash();
    frame->Show(true);
    frame->Raise();
    SetTopWindow(frame);
    wxSafeYield(nullptr, false);
    if (!monitoring) {
        // The frame still opens: trace files can be read without a live adapter.
        ShowMessageBox(
            frame,
            wxString::Format(_("Unable to start monitoring on the adapter \"%s\"; its statistics stay "
                               "empty. Switch Adapter chooses another one."),
                             ProseToWxString(adapter.description)) +
                "\n\n" + ProseToWxString(monitor != nullptr ? monitor->GetLastErrorText() : ""),
            "Tarvine", wxOK | wxICON_ERROR);
    }
    return true;
}

// Serves both failures: after the instance guard m_checker is already empty and Initialize has not
// run; after a cancelled adapter choice both are there to be undone.
bool TarvineApp::FailStartup() {
    CloseSplash();
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
    m_checker.reset();
    return false;
}

// Goes from the engine's users to the engine: first the page contexts, then the GUI's pointer to
// the settings, then the engine itself. The END line is written only once that release has
// returned.
int TarvineApp::OnExit() {
    m_checker.reset();
    // The pages are gone with the frame; their contexts go before the engine.
    TarvineRoot::Destroy();
    SetConfigManager(nullptr);
    IModuleRoot::RealseInstance();
    VaeLogger::AddLine("------------------ END ------------------\r\n");
    CloseHelpController();
    // Bitmaps must go while the toolkit still runs.
    BitmapCache::Destroy();
    return wxApp::OnExit();
}

bool TarvineApp::InitLocale() {
    // The folder is passed in because this runs before IModuleRoot::Initialize. With
    // wxLANGUAGE_UNKNOWN the system's language is taken.
    int language = IModuleRoot::GetConfigManager()->GetLanguage(GetProgramDir());
    if (language == wxLANGUAGE_UNKNOWN) {
        language = wxLocale::GetSystemLanguage();
    }
    {
        // Neither result is checked: without a catalog the texts stay untranslated.
        wxLogNull quiet;
        m_locale.Init(language, wxLOCALE_LOAD_DEFAULT);
        // Has to come before AddCatalog, which searches the prefixes known by then. "lang" is
        // joined on directly because the folder ends with a separator.
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(GetProgramDir() + "lang");
        m_locale.AddCatalog("tarvine");
    }
    return true;
}

bool TarvineApp::ShowSplash() {
    // The reference turns null once the splash has closed itself after 3000 ms, so a later call
    // puts up a new one.
    if (m_splash) {
        return true;
    }
    m_splash = new wxSplashScreen(*BitmapCache::Instance()->GetBitmap("splash.png"),
                                  wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 3000, nullptr, wxID_ANY,
                                  wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER);
    return true;
}

void TarvineApp::CloseSplash() {
    if (m_splash) {
        // Destroy may delete the window later, so the reference is cleared at once and a second
        // call does nothing. The yield lets the splash leave the screen before the next window
        // appears.
        m_splash->Destroy();
        m_splash = nullptr;
        wxSafeYield(nullptr, false);
    }
}

bool TarvineApp::CheckSingleInstance() {
    // The instance counts as running for as long as this object lives, so it is kept in a member
    // and not in a local.
    m_checker = std::make_unique<wxSingleInstanceChecker>("AGYMYUU_16914020");
    if (m_checker->IsAnotherRunning()) {
        ShowMessageBox(nullptr, _("Another program instance is already running, aborting."), "Tarvine",
                       wxOK | wxICON_EXCLAMATION | wxSTAY_ON_TOP);
        m_checker.reset();
        return false;
    }
    return true;
}

// Each file becomes a paragraph led by a blank line, and leftOut picks its group: with 0 it joins
// the files not read, with 3 those read in part. A group without files gets no heading.
wxString TarvineApp::UnreadSettingsText(const std::vector<IConfigManager::UnreadFile>& files) {
    wxString unread;
    wxString partly;
    for (const IConfigManager::UnreadFile& file : files) {
        wxString text = "\n\n" + ProseToWxString(file.path) + "\n";
        if (!file.reason.empty()) {
            text += file.reason + "\n";
        }
        // The first entries left out, one a line, and how many more there are.
        if (!file.leftOutEntries.empty()) {
            text += LeftOutListText(file.leftOutEntries, file.leftOut) + "\n";
        }
        // leftAlone is tested first and wins over keptAs; a file with neither could not be kept,
        // and keepError gives the reason.
        if (file.leftAlone) {
            text += _("Tarvine does not change it.");
        } else if (!file.keptAs.empty()) {
            text += wxString::Format(_("Its contents are kept as %s."), ProseToWxString(file.keptAs));
        } else {
            // Nothing is promised that the save could not keep: it will not replace the file.
            text += wxString::Format(_("Its contents could not be kept aside (%s). Tarvine leaves the file as it "
                                       "is and does not save these settings over it."),
                                     ProseToWxString(file.keepError));
        }
        (file.leftOut > 0 ? partly : unread) += text;
    }
    wxString text;
    if (!unread.empty()) {
        text = _("These files could not be read, so Tarvine starts without them, with default settings in "
                 "place of a settings file:") +
               unread;
    }
    if (!partly.empty()) {
        if (!text.empty()) {
            text += "\n\n";
        }
        text += _("Tarvine read these files without some of their entries:") + partly;
    }
    return text;
}

void TarvineApp::ReportUnreadSettings() {
    IConfigManager* manager = IModuleRoot::GetConfigManager();
    const wxString text = manager != nullptr ? UnreadSettingsText(manager->GetUnreadFiles()) : wxString();
    if (text.empty()) {
        return;
    }
    // Before the adapter question a damaged general.xml brings: the user learns why.
    CloseSplash();
    // A box that scrolls its text: many damaged files list more than a screen holds.
    ShowMessageBox(nullptr, text, "Tarvine", wxOK | wxICON_WARNING);
    ShowSplash();
}

bool TarvineApp::SelectStartupAdapter(AdapterInfo& adapter, bool& promiscuous) {
    IGeneralConfig* general = IModuleRoot::GetConfigManager()->GetGeneralConfig();
    const std::string name = general->GetAdapterName();
    const int type = general->GetAdapterType();
    promiscuous = general->GetPromiscuousMode();
    // Settled before the adapter list is asked for, so a missing capture library brings no message
    // here.
    if (type == AdapterInfo::LOOPBACK) {
        adapter = AdapterDlg::LoopbackAdapter();
        return true;
    }
    std::vector<AdapterInfo> adapters;
    IMonitorObj* monitor = IModuleRoot::GetMonitorObj();
    // A failed listing does not end the start: after the message the search and, without a match,
    // the dialog still follow.
    if (monitor == nullptr || !monitor->GetAdapterList(adapters)) {
        ShowMessageBox(nullptr,
                       _("Unable to load the packet capture library (libpcap); Tarvine will not be able to "
                         "monitor/capture packets.\n\nIn order to monitor/capture packets, libpcap must be "
                         "installed.\n\n") +
                           wxString("See https://www.tcpdump.org/ please."),
                       "Tarvine", wxOK | wxICON_ERROR);
    }
    for (const AdapterInfo& candidate : adapters) {
        // Only the name is compared, and a match keeps the configured promiscuous mode.
        if (candidate.name == name) {
            adapter = candidate;
            return true;
        }
    }
    CloseSplash();
    AdapterDlg dialog(nullptr, adapters, _("Open Adapter"), std::string(), true);
    if (dialog.ShowModal() != wxID_OK) {
        // The failure path releases the engine.
        return false;
    }
    ShowSplash();
    adapter = dialog.m_adapter;
    promiscuous = dialog.m_promiscuous;
    // Stored only after OK, so a cancelled dialog leaves the configured adapter as it was.
    general->SetAdapterName(adapter.name);
    general->SetAdapterType(adapter.type);
    general->SetPromiscuousMode(promiscuous);
    return true;
}
