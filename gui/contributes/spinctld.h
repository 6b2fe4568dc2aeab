#pragma once

// A spin control for a double value: a text field and a vertical spin button in
// one control, with a range (in force only while minimum <= maximum), an
// increment, a default value (Escape restores it), a printf-style format and
// optional snapping to default + k x increment. Every step or commit by the user
// is sent as wxEVT_SPINCTRL (int = value rounded half up, string = the text).
// Keys in the field: Up/Down step, Page Up/Down step ten times; Shift doubles,
// Ctrl multiplies by 10, Alt by 100. GUI thread.

#include <wx/control.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

enum {
    wxSPINCTRLDBL_FIXED = 0,     // "lf"
    wxSPINCTRLDBL_EXPONENT = 1,  // "le"
    wxSPINCTRLDBL_GENERAL = 2,   // "lg"
};

class wxSpinCtrlDbl;

// The field of a wxSpinCtrlDbl: hands its keys and focus loss to the control.
class wxSpinCtrlDblTextCtrl : public wxTextCtrl {
public:
    wxSpinCtrlDblTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                          const wxSize& size, long style, const wxValidator& validator, wxSpinCtrlDbl* owner);
    ~wxSpinCtrlDblTextCtrl() override;

    wxSpinCtrlDbl* m_parentSpinCtrl;  // not owned; cleared by the control's destructor

private:
    void OnChar(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class wxSpinCtrlDbl : public wxControl {
public:
    wxSpinCtrlDbl() { Init(); }
    wxSpinCtrlDbl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(-1, -1), long style = 0,
                  int min = 0, int max = 100, int initial = 0, const wxString& name = "wxSpinCtrlDbl") {
        Init();
        Create(parent, id, value, pos, size, style, min, max, initial, 1.0, -1, name);
    }
    ~wxSpinCtrlDbl() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                long style, double min, double max, double initial, double increment, int digits,
                const wxString& name);

    virtual void SetValue(const wxString& text, bool force);
    virtual void SetValue(double value);
    virtual void SetDefaultValue() { SetValue(m_default_value); }
    virtual bool HasRange() const { return m_min <= m_max; }
    virtual bool InRange(double value) const { return !HasRange() || (m_min <= value && value <= m_max); }
    virtual void SyncSpinToText(bool sendEvent, bool force);

    double GetValue() const { return m_value; }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    double GetIncrement() const { return m_increment; }
    double GetDefaultValue() const { return m_default_value; }
    int GetDigits() const { return m_digits; }
    wxString GetFormat() const { return m_textFormat; }
    bool GetSnapToTicks() const { return m_snap_ticks; }
    void SetSnapToTicks(bool snap) { m_snap_ticks = snap; }
    void SetDigits(int digits, int formatType = wxSPINCTRLDBL_GENERAL);
    wxTextCtrl* GetTextCtrl() const { return m_textCtrl; }
    wxSpinButton* GetSpinButton() const { return m_spinButton; }

    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

    // Called by the field.
    void OnChar(wxKeyEvent& event);

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void DoSetToolTip(wxToolTip* tip) override;
    void Init();
    void DoSendEvent();

private:
    friend class wxSpinCtrlDblTextCtrl;
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    void SpinStep(wxSpinEvent& event, double step);
    void OnTextEnter(wxCommandEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnFocus(wxFocusEvent& event);
    void Step(double target);

    wxSpinButton* m_spinButton = nullptr;
    wxSpinCtrlDblTextCtrl* m_textCtrl = nullptr;
    double m_min = 0.0;
    double m_max = 100.0;
    double m_value = 0.0;
    double m_default_value = 0.0;
    double m_increment = 1.0;
    int m_digits = -1;
    bool m_snap_ticks = false;
    wxString m_textFormat;

    wxDECLARE_DYNAMIC_CLASS(wxSpinCtrlDbl);
    wxDECLARE_EVENT_TABLE();
};
