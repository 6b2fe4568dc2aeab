// The kit's native part where the toolkit is not GTK: nothing beyond wx's own calls
// is known to help there.

#include "gui/kit/NativeToolkit.h"

#include <wx/app.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/contributes/tooltips.h"

void TakeOwnInputGroup(wxTopLevelWindow*) {}

void StandForOwner(wxTopLevelWindow*, wxTopLevelWindow*) {}

wxRect ShownRowsRect(wxDataViewCtrl* view) {
    return wxRect(view->GetClientSize());
}

void WatchColumnDrags(wxDataViewCtrl*, std::function<void(bool)>) {}

void WatchFileTypeChoice(wxFileDialog*, std::function<void()>) {}
void ShowMessageBoxIcons() {}
void KeepFrameSizesOfHiddenWindowsOut() {}
void LayOutAtOwnSizeWhenFirstShown(wxTopLevelWindow*) {}
void KeepScrollBarsShown(wxWindow*) {}
void KeepScrollBarsWhole(wxWindow*) {}
size_t OneLineFieldCapacity() {
    return SIZE_MAX;
}
int NaturalHeight(wxWindow*) {
    return 0;
}
void WithoutRedrawing(wxWindow*, const std::function<void()>& change) {
    change();
}
bool TooltipShown() {
    return false;
}
void HideShownTooltip() {}

namespace {

// The holds under way, each a loop of its own, active while it lasts.
struct Hold {
    wxGUIEventLoop loop;
    wxEventLoopActivator active{&loop};
};

std::vector<std::unique_ptr<Hold>>& Holds() {
    static std::vector<std::unique_ptr<Hold>> holds;
    return holds;
}

}  // namespace

wxEventLoopBase& HoldInput() {
    Holds().push_back(std::make_unique<Hold>());
    return Holds().back()->loop;
}

void ReleaseInput() {
    if (!Holds().empty()) {
        Holds().pop_back();
    }
}

void AfterQueuedInput(std::function<void()> then) {
    wxTheApp->CallAfter(std::move(then));
}
