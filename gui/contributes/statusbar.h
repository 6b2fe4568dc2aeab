#pragma once

// A status bar whose fields can hold child windows (a bitmap, a gauge, any
// control), kept in place and vertically centred whenever the bar changes size
// or its fields their widths.
// While its frame is not maximized the last field, when of fixed width, is 6
// pixels wider so that it keeps its room beside the size grip. Bad arguments (a
// count <= 0, a count other than the field count, null widths, a field index out
// of range) are asserted and change nothing. GUI thread.

#include <wx/statusbr.h>

#include <vector>

class wxStatusBarEx : public wxStatusBar {
public:
    explicit wxStatusBarEx(wxWindow* frame);

    void SetFieldsCount(int number = 1, const int* widths = nullptr) override;
    void SetStatusWidths(int n, const int* widths) override;
    // A negative field counts from the end (-1 is the last); the index is returned
    // even when it is out of range (asserted).
    int GetFieldIndex(int field) const;
    // Keeps control at x offset pixels from the field's left edge, vertically
    // centred; the control is a child of the bar and not owned by it.
    void AddFieldControl(int field, wxWindow* control, int offset);
    // The widths as last given (the 6 pixels included).
    const std::vector<int>& GetWidths() const { return m_widths; }

private:
    struct FieldControl {
        int field;
        wxWindow* control;
        int offset;
    };

    void PositionFieldControl(const FieldControl& entry);
    bool FrameIsMaximized() const;
    void OnSize(wxSizeEvent& event);

    std::vector<FieldControl> m_fieldControls;
    wxWindow* m_frame;
    bool m_maximized = false;
    std::vector<int> m_widths;  // empty until the first SetFieldsCount
    bool m_inBaseCall = false;

    wxDECLARE_EVENT_TABLE();
};
