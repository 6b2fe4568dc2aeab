#pragma once

// A button drawn by the native renderer with a bitmap and a label in one of four
// arrangements, behaving by its button style as a push button, a button toggled by
// a click or by a double click, or an inert display. A short one-shot timer tells
// single clicks from double clicks (200 ms after a left release, 250 ms after a
// right one); the event's extra long tells which mouse action triggered it.
// GUI thread; the timer fires on it.

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>
#include <wx/tglbtn.h>

enum {
    wxCUSTOMBUTTON_LABEL_LEFT = 0x0001,
    wxCUSTOMBUTTON_LABEL_RIGHT = 0x0002,
    wxCUSTOMBUTTON_LABEL_TOP = 0x0004,
    wxCUSTOMBUTTON_LABEL_BOTTOM = 0x0008,
    wxCUSTOMBUTTON_STATIC = 0x0100,
    wxCUSTOMBUTTON_PUSH = 0x0200,
    wxCUSTOMBUTTON_TOGGLE = 0x0400,
    wxCUSTOMBUTTON_TOGGLE_ON_DCLICK = 0x0800,
    wxCUSTOMBUTTON_TOGGLE_ON_CLICK = 0x1000,
};

class wxCustomButton : public wxControl {
public:
    wxCustomButton() { Init(); }
    wxCustomButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& bitmap = wxNullBitmap,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxCUSTOMBUTTON_TOGGLE | wxCUSTOMBUTTON_LABEL_BOTTOM,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = "wxCustomButton") {
        Init();
        Create(parent, id, label, bitmap, pos, size, style, validator, name);
    }
    ~wxCustomButton() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap& bitmap = wxNullBitmap,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxCUSTOMBUTTON_TOGGLE | wxCUSTOMBUTTON_LABEL_BOTTOM,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "wxCustomButton");

    // False (and the style unchanged) for two label positions or two behaviours.
    bool SetButtonStyle(long style);
    long GetButtonStyle() const { return m_buttonStyle; }
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_label; }
    void SetBitmapLabel(const wxBitmap& bitmap);
    void SetMargins(const wxSize& margin, bool fit = false);

    // On for a toggle button: the down count is odd.
    bool GetValue() const { return (m_downCount % 2) != 0; }
    int GetDownCount() const { return m_downCount; }
    bool IsHovered() const { return m_hovered; }
    bool HasPendingClick() const { return m_timer != nullptr; }
    wxPoint GetBitmapPos() const { return m_bitmapPos; }
    wxPoint GetLabelPos() const { return m_labelPos; }

    virtual void Paint(wxDC& dc);
    virtual void SendEvent();
    virtual void CalcLayout(bool refresh);

    // bitmap with every second pixel (a checkerboard, from column row mod 2) in
    // the button's background colour; invalid for an invalid bitmap.
    wxBitmap CreateBitmapDisabled(const wxBitmap& bitmap) const;

protected:
    wxSize DoGetBestSize() const override;
    void Init();
    wxSize ComputeBestSize(wxWindow* measure) const;
    void Redraw();

private:
    void OnMouseEvents(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnSize(wxSizeEvent& event);
    void StartClickTimer(int id, int ms);
    bool OnRelease(bool left, bool inside);

    int m_downCount = 0;
    bool m_hovered = false;
    long m_buttonStyle = 0;
    wxString m_label;
    wxBitmap m_bmpLabel;
    wxBitmap m_bmpSelected;
    wxBitmap m_bmpFocus;
    wxBitmap m_bmpDisabled;
    wxSize m_labelMargin;
    wxSize m_bitmapMargin;
    wxPoint m_bitmapPos;
    wxPoint m_labelPos;
    wxTimer* m_timer = nullptr;
    wxEventType m_eventType = 0;

    wxDECLARE_DYNAMIC_CLASS(wxCustomButton);
    wxDECLARE_EVENT_TABLE();
};
