// The options folder's registration: it shows no pane, only windows the main
// frame and the views open through the dialog hooks.
#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/options/NameTableFrame.h"
#include "gui/options/OptionsDlg.h"
#include "gui/options/ProtocolFrame.h"

void RegisterOptionViews(ViewRegistry&) {
    // The name table window and the application protocol manager.
    DialogSeam::SetShowNameTable([](wxWindow* parent) { NameTableFrame::Show(parent); });
    DialogSeam::SetNameTableChanged([] { NameTableFrame::ReloadOpen(); });
    // Opened by the main frame's Protocols command and the analysis modules page.
    DialogSeam::SetShowProtocolManager([](wxWindow* parent) { ProtocolFrame::Show(parent); });
    // The options dialog: the main frame's command and the views' option tools.
    DialogSeam::SetShowOptions(
        [](wxWindow* parent, const wxString& page) { OptionsDlg::ShowOn(parent, page); });
}
