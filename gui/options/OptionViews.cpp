// The options folder's registration: it shows no pane, only windows the main
// frame and the views open through the dialog hooks.
#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/options/NameTableFrame.h"
#include "gui/options/OptionsDlg.h"

void RegisterOptionViews(ViewRegistry&) {
    DialogSeam::SetShowNameTable([](wxWindow* parent) { NameTableFrame::Show(parent); });
    DialogSeam::SetShowOptions(
        [](wxWindow* parent, const wxString& page) { OptionsDlg::ShowOn(parent, page); });
}
