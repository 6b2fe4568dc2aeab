// The host folder's views, registered with the program's view registry.
#include "gui/base/DialogSeam.h"
#include "gui/base/ViewFolders.h"
#include "gui/base/ViewRegistry.h"
#include "gui/hosts/AppEditDlg.h"
#include "gui/hosts/AppNavTree.h"
#include "gui/hosts/LayeredPanel.h"
#include "gui/hosts/MatrixMapPanel.h"

void RegisterHostViews(ViewRegistry& registry) {
    registry.Register(PAGE_MONITOR | PAGE_TRACE_FILE, "Layered View", [](const ViewPlace& place) {
        auto* layered = new LayeredPanel(place.parent, place.navParent, place.page);
        return MadeView{layered, layered};
    });
    // The matrix map: one panel per page, over the page's IP and MAC lists.
    registry.Register(PAGE_MONITOR | PAGE_TRACE_FILE, "Matrix Map", [](const ViewPlace& place) {
        return MadeView{new MatrixMapPanel(place.parent, place.page)};
    });
    // The application views fill the layered view's "Application" layer.
    registry.RegisterLayerItems("Application", BuildApplicationLayer);
    // The application editor, for the application protocol manager.
    DialogSeam::SetEditApplication([](wxWindow* parent, const wxString& title, ApplicationConfig& app, bool builtIn) {
        AppEditDlg dialog(parent, title, app, builtIn);
        return dialog.ShowModal() == wxID_OK;
    });
}
