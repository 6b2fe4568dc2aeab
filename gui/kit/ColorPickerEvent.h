#pragma once

// Sent by a wxColourPicker when its colour changes; the id is the picker's.

#include <wx/colour.h>
#include <wx/event.h>

class wxColorPickerEvent;
wxDECLARE_EVENT(wxEVT_COLOR_PICKER_CHANGED, wxColorPickerEvent);

class wxColorPickerEvent : public wxCommandEvent {
public:
    wxColorPickerEvent(int id = 0, const wxColour& colour = wxColour())
        : wxCommandEvent(wxEVT_COLOR_PICKER_CHANGED, id), m_colour(colour) {}
    wxColorPickerEvent(const wxColorPickerEvent& other) = default;

    wxColour GetColour() const { return m_colour; }
    wxEvent* Clone() const override { return new wxColorPickerEvent(*this); }

private:
    wxColour m_colour;
};
