#pragma once

// The modal dialog in which the user writes one event action: an "Action Type"
// choice over one panel per kind (sound, execute, e-mail) and, for global actions,
// the "Assign To" severity boxes. It reads the initial action while it is built and
// never changes it; after "&OK" CreateAction gives a new action. Switching the kind
// keeps what was typed in every panel; only the panel shown at "&OK" is validated
// and turned into the action. Used by the action picker and the global action
// list. GUI thread; modal.

#include <wx/dialog.h>

#include <cstdint>

class ActionBase;
class ActionPanel;
class wxCheckBox;

class ActionDialog : public wxDialog {
public:
    enum { ID_TYPE_CHOICE = 6000 };

    // parent: required (the dialog takes its font). initial: may be null; only read
    // here.
    ActionDialog(wxWindow* parent, const wxString& title, const ActionBase* initial, bool showAssignTo);

    // After the dialog ended with wxID_OK: a new action of the shown kind with the
    // "Assign To" mask (0 without the boxes); the caller owns it.
    ActionBase* CreateAction();

    // Never lays the controls out over less than they need (LayOutNoSmallerThanContents).
    bool Layout() override;
    bool Validate() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // Shows the panel of kind index (ActionType); other indexes and the panel shown
    // are ignored. The dialog keeps its size. While the dialog measures its panels on
    // screen (a few frames after each show) the panel is the current one at once and
    // shown when the measuring ends.
    void SelectPanel(unsigned index);
    ActionPanel* GetCurrentPanel() const { return m_currentPanel; }
    wxCheckBox* GetAssignBox(int bit) const { return bit >= 0 && bit < 4 ? m_assignBoxes[bit] : nullptr; }
    ActionPanel* GetPanel(unsigned index) const { return index < 3 ? m_actionPanels[index] : nullptr; }

    // The severity mask of the four boxes (Informational, Minor, Major, Severe).
    static uint32_t MaskFromAssignTo(const bool assignTo[4]);

private:
    void OnTypeChoice(wxCommandEvent& event);
    // Sizes the dialog as wide as its widest panel and as high as with its tallest
    // in place, from the sizes the controls report before they are on screen.
    void FitLargestPanel();
    // The same on screen, one panel a frame: each is put in place and measured once
    // the toolkit has drawn it, then the current one is put back.
    void StartFittingOnScreen();
    void FitNextPanelOnScreen();
    void OnMeasuredPanelPainted(wxPaintEvent& event);
    // Ends a measuring cut short by a hide: the current panel goes back in place.
    void StopFittingOnScreen();
    // Makes fitting the minimum size and the size, 20 pixels wider (a larger size
    // kept when keepLarger).
    void ApplyFitting(const wxSize& fitting, bool keepLarger);
    // Puts next in the sizer in place of the panel there and shows it alone.
    void PutPanel(ActionPanel* next);

    ActionPanel* m_actionPanels[3] = {};
    ActionPanel* m_currentPanel = nullptr;  // the kind chosen
    ActionPanel* m_inPlace = nullptr;       // the panel in the sizer: the current one but while measuring
    int m_measuring = -1;                   // the panel measured on screen, -1 when none is
    wxSize m_fitting;                       // the largest fitting size measured on screen so far
    bool m_fittedOnScreen = false;          // sized once on screen, where it was centred
    bool m_showAssignTo;
    int m_actionType = 0;
    bool m_assignTo[4] = {};
    // The "Assign To" boxes (children of their static box), null when not shown.
    wxCheckBox* m_assignBoxes[4] = {};
};
