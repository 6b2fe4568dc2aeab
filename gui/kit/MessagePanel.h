#pragma once

// A notice strip that a manager window puts above its contents (in its sizer, full
// width, no stretch): a warning icon, the message wrapped to the strip's width, a
// close button and "Do not warn me again". It belongs to one of the general
// configuration's warnings and shows only while that warning is on; closing it with
// the box ticked switches the warning off for good (the warning boxes then skip it
// too). It draws everything itself and takes its height from what it drew. GUI
// thread.

#include <wx/control.h>
#include <wx/textwrapper.h>

// Draws each wrapped line (left-trimmed) at (x, y) and moves y down one character
// height; after Wrap, y is the bottom of the text.
class TextDrawWrapper : public wxTextWrapper {
public:
    explicit TextDrawWrapper(wxWindow* window) : m_window(window) {}

    // Draws text from (x, y), lines at most width wide.
    void Draw(wxDC& dc, const wxString& text, int x, int y, int width);
    int Bottom() const { return m_y; }

protected:
    void OnOutputLine(const wxString& line) override;
    void OnNewLine() override {}

private:
    wxWindow* m_window;
    wxDC* m_dc = nullptr;
    int m_x = 0;
    int m_y = 0;
};

class MessagePanel : public wxControl {
public:
    // Hidden when warningId is -1 or the warning is off. size is not used: the
    // height comes from the content.
    MessagePanel(wxWindow* parent, bool error, const wxString& text, int warningId, wxWindowID id = wxID_ANY,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // Stores the message; shows the strip when the warning is on (nothing else
    // happens when it is off).
    void ShowMessage(const wxString& text, int warningId, bool error = false);

    // The hit areas of the last paint (client coordinates).
    wxRect GetCloseRect() const { return m_closeRect; }
    wxRect GetCheckRect() const { return m_checkRect; }
    bool IsDoNotWarnTicked() const { return m_doNotWarn; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}  // the paint covers everything
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnIdle(wxIdleEvent& event);
    void UpdateHover(const wxPoint& at);
    void RelayoutAtIdle();
    bool IsWarningOn(int warningId) const;

    wxString m_text;
    bool m_error;
    TextDrawWrapper m_wrapper;
    int m_contentBottom = 0;
    wxRect m_closeRect;
    wxRect m_checkRect;
    bool m_hover = false;
    bool m_closePressed = false;
    bool m_checkPressed = false;
    bool m_doNotWarn = false;
    int m_warningId;
    bool m_idleBound = false;

    wxDECLARE_EVENT_TABLE();
};
