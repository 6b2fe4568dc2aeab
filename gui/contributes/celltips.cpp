#include "gui/contributes/celltips.h"

#include <wx/modalhook.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <vector>

namespace {

struct ShownTip {
    wxWeakRef<wxWindow> window;
    wxString* shown;
};

// The windows showing a cell tip now.
std::vector<ShownTip>& ShownTips() {
    static std::vector<ShownTip> tips;
    return tips;
}

void DropCellTips() {
    std::vector<ShownTip> tips;
    tips.swap(ShownTips());
    for (ShownTip& tip : tips) {
        if (tip.window) {
            // Taking the tooltip away hides it if it is on screen.
            tip.window->UnsetToolTip();
            tip.shown->clear();
        }
    }
}

// Every modal dialog (a message box included) passes here as it opens.
class DropTipsWhenModal : public wxModalDialogHook {
public:
    DropTipsWhenModal() { Register(); }

protected:
    int Enter(wxDialog*) override {
        DropCellTips();
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

void SetCellTip(wxWindow* window, wxString& shown, const wxString& tip) {
    if (window == nullptr || tip == shown) {
        return;
    }
    static DropTipsWhenModal hook;
    shown = tip;
    auto& tips = ShownTips();
    std::erase_if(tips, [window](const ShownTip& held) { return !held.window || held.window.get() == window; });
    if (tip.empty()) {
        window->UnsetToolTip();
        return;
    }
    window->SetToolTip(tip);
    tips.push_back({window, &shown});
}
