#include "gui/kit/MessageDialogEx.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/valgen.h>
#include <wx/weakref.h>

#include <algorithm>
#include <vector>

#include "gui/contributes/regexvalidator.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/NativeToolkit.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/IGeneralConfig.h"

wxBEGIN_EVENT_TABLE(MessageDialogEx, wxDialog)
    EVT_BUTTON(wxID_YES, MessageDialogEx::OnYesNo)
    EVT_BUTTON(wxID_NO, MessageDialogEx::OnYesNo)
wxEND_EVENT_TABLE()

namespace {

struct ButtonRow {
    long bit;
    const char* label;
    int id;
};
const ButtonRow kButtons[] = {
    {wxYES, wxTRANSLATE("&Yes"), wxID_YES},
    {wxOK, wxTRANSLATE("&OK"), wxID_OK},
    {wxNO, wxTRANSLATE("&No"), wxID_NO},
    {wxCANCEL, wxTRANSLATE("&Cancel"), wxID_CANCEL},
};

struct IconRow {
    long bit;
    const char* artId;
};
const IconRow kIcons[] = {
    {wxICON_QUESTION, wxART_QUESTION},
    {wxICON_EXCLAMATION, wxART_WARNING},
    {wxICON_HAND, wxART_ERROR},
    {wxICON_INFORMATION, wxART_INFORMATION},
};

}  // namespace

wxString MessageDialogEx::IconArtId(long style) {
    for (const IconRow& row : kIcons) {
        if (style & row.bit) {
            return row.artId;
        }
    }
    return wxART_QUESTION;
}

MessageDialogEx::MessageDialogEx(wxWindow* parent, const wxString& message, const wxString& caption,
                                 long style, const wxPoint& pos, bool withSwitch, const wxString& yesLabel)
    : wxDialog(parent, wxID_ANY, caption, pos, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER),
      m_message(message),
      m_style(style) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxALL, 5);
    const wxBitmap icon = wxArtProvider::GetBitmap(IconArtId(style), wxART_OTHER);
    row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxALL, 15);

    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, 5);
    column->Add(CreateMessageArea(message), 1, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    buttons->AddStretchSpacer();
    wxButton* first = nullptr;
    for (const ButtonRow& b : kButtons) {
        if (style & b.bit) {
            const wxString label = b.id == wxID_YES && !yesLabel.empty() ? yesLabel : wxGetTranslation(b.label);
            auto* button = new wxButton(this, b.id, label);
            buttons->Add(button, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
            first = first != nullptr ? first : button;
        }
    }
    // Enter answers with the first choice (Yes or OK), or No where the style asks.
    wxButton* chosen = (style & wxNO_DEFAULT) != 0 ? dynamic_cast<wxButton*>(FindWindow(wxID_NO)) : nullptr;
    chosen = chosen != nullptr ? chosen : first;
    if (chosen != nullptr) {
        chosen->SetDefault();
    }
    if (chosen != first) {
        chosen->SetFocus();  // Enter presses the focused button
    }
    // Esc and the title bar's close give the answer that changes nothing: Cancel,
    // else No; a notice's OK where it has neither.
    SetEscapeId((style & wxCANCEL) != 0 ? wxID_CANCEL : (style & wxNO) != 0 ? wxID_NO : wxID_ANY);
    buttons->AddStretchSpacer();

    if (withSwitch) {
        top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
                 wxEXPAND);
        top->Add(new wxCheckBox(this, wxID_ANY, _("Do not warn me again"), wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&m_doNotWarn)),
                 0, wxALL, 5);
    }
    SetSizer(top);
    WrapToScreen();
    BoundToScreen();
    if (pos == wxDefaultPosition) {
        FitDialogToContents(this);
        KeepsItselfOnScreen(this);
        Bind(wxEVT_IDLE, &MessageDialogEx::KeepFramedOnScreen, this);
    } else {
        const wxSize best = GetBestSize();
        SetSize(best);
        SetMinSize(best);
        Layout();
    }
}

wxWindow* MessageDialogEx::CreateMessageArea(const wxString& message) {
    auto* text = new wxStaticText(this, wxID_ANY, message);
    text->Wrap(-1);
    m_messageArea = text;
    return text;
}

wxSize MessageDialogEx::ScreenRoom() const {
    const int display = wxDisplay::GetFromWindow(GetParent() != nullptr ? GetParent() : this);
    // Room for the window manager's frame around the box.
    constexpr int kFrameRoom = 40;
    return wxDisplay(display != wxNOT_FOUND ? unsigned(display) : 0u).GetClientArea().GetSize() -
           wxSize(kFrameRoom, kFrameRoom);
}

void MessageDialogEx::WrapToScreen() {
    // Lines of at most this many average characters read well; a longer one is wrapped.
    constexpr int kReadableChars = 100;
    auto* text = static_cast<wxStaticText*>(m_messageArea);
    // What the box takes beside the text (icon, borders) does not change with the
    // wrapping, so the width is chosen once, from the screen and the font alone.
    const int textWidth = text->GetBestSize().x;
    const int beside = GetSizer()->ComputeFittingWindowSize(this).x - textWidth;
    const int width = std::min(ScreenRoom().x - beside, kReadableChars * text->GetCharWidth());
    if (textWidth > width && width > 0) {
        text->Wrap(width);
        text->InvalidateBestSize();
    }
}

void MessageDialogEx::BoundToScreen() {
    const wxSize over = GetSizer()->ComputeFittingWindowSize(this) - ScreenRoom();
    if (over.x > 0 || over.y > 0) {
        ScrollMessage(over);
    }
}

void MessageDialogEx::ScrollMessage(const wxSize& over) {
    // The text moves into a window that scrolls, made smaller by what reaches
    // past the screen; the scroll bar of one direction takes room in the other.
    auto* area = dynamic_cast<wxScrolledWindow*>(m_messageArea);
    wxWindow* text = area != nullptr ? area->GetChildren().front() : m_messageArea;
    const wxSize whole = text->GetBestSize();
    const wxSize shown = area != nullptr ? area->GetMinSize() : whole;
    const bool barsBefore = area != nullptr && shown.y < whole.y;
    if (area == nullptr) {
        area = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL);
        GetSizer()->Replace(text, area, true);
        text->Reparent(area);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(text, 1, wxEXPAND);
        area->SetSizer(sizer);
        m_messageArea = area;
    }
    const int line = std::max(1, text->GetCharHeight());
    area->SetScrollRate(line, line);
    const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    wxSize bounded = shown;
    if (over.y > 0) {
        bounded.y = std::max(line * 3, shown.y - over.y);
        bounded.x += barsBefore ? 0 : bar;
    }
    if (over.x > 0) {
        bounded.x = std::max(text->GetCharWidth() * 20, bounded.x - over.x - (over.y > 0 ? bar : 0));
        bounded.y += bar;
    }
    area->SetMinSize(bounded);
    area->FitInside();
    // Its bars drawn, not only while the pointer moves over it: a person sees
    // that the list goes on.
    KeepScrollBarsShown(area);
}

void MessageDialogEx::KeepFramedOnScreen(wxIdleEvent& event) {
    event.Skip();
    // A few rounds at most: a box that no size fits (a screen lower than three
    // lines and the buttons) must not shrink for ever.
    constexpr int kMostFits = 4;
    if (!IsShownOnScreen() || m_screenFits >= kMostFits) {
        return;
    }
    const int display = wxDisplay::GetFromWindow(this);
    const wxRect workArea = wxDisplay(display != wxNOT_FOUND ? unsigned(display) : 0u).GetClientArea();
    // The frame as the window manager drew it; the room left for it before it is known.
    wxSize frame = GetSize() - GetClientSize();
    if (frame.y <= 0) {
        constexpr int kFrameRoom = 40;
        frame = wxSize(kFrameRoom, kFrameRoom);
    }
    // What the box needs now that its controls have their drawn sizes, and what
    // the work area leaves it inside the frame.
    const wxSize needs = GetSizer()->ComputeFittingClientSize(this);
    const wxSize room = workArea.GetSize() - frame;
    const wxSize over(std::max(0, needs.x - room.x), std::max(0, needs.y - room.y));
    const wxRect framed(GetScreenPosition(), GetClientSize() + frame);
    if (over.x == 0 && over.y == 0 && GetClientSize().x <= room.x && GetClientSize().y <= room.y &&
        workArea.Contains(framed)) {
        return;
    }
    ++m_screenFits;
    if (over.x > 0 || over.y > 0) {
        ScrollMessage(over);
    }
    SetMinSize(wxDefaultSize);
    wxSize client = GetSizer()->ComputeFittingClientSize(this);
    client.DecTo(room);
    SetClientSize(client);
    SetMinSize(GetSize());
    Layout();
    CentreOnOwner(this);
}

namespace {

// The validators below the kit show their refusals in this box too, once it is
// part of the program.
const bool g_validatorsUseTheBox = [] {
    SetRegExRefusalBox([](wxWindow* parent, const wxString& message, const wxString& caption, long style) {
        ShowMessageBox(parent, message, caption, style);
    });
    return true;
}();

}  // namespace

int MessageDialogEx::ShowModal() {
    const std::vector<wxWeakRef<wxWindow>> panels = HideWaitPanels();
    const int answer = wxDialog::ShowModal();
    ShowWaitPanels(panels);
    return answer;
}

void MessageDialogEx::OnYesNo(wxCommandEvent& event) {
    TransferDataFromWindow();
    EndModal(event.GetId());
}

bool ShowWarning(wxWindow* parent, int warningId, const wxString& message, long style, const wxString& caption,
                 const wxPoint& pos) {
    IGeneralConfig* config = GetGeneralConfig();
    // Without a configuration (never in the program) every warning is asked.
    const bool enabled = config != nullptr ? config->IsWarningEnabled(warningId) : warningId >= 0;
    if (!enabled) {
        return true;
    }
    MessageDialogEx dialog(parent, message, caption, style, pos);
    const int answer = dialog.ShowModal();
    const bool yes = answer == wxID_YES || answer == wxID_OK;
    if (yes && dialog.DoNotWarn() && config != nullptr) {
        config->EnableWarning(warningId, false);
    }
    return yes;
}

int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& caption, long style) {
    return ShowMessageBox(parent, message, caption, style, wxString());
}

int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                   const wxString& yesLabel) {
    MessageDialogEx dialog(parent, message, caption, style, wxDefaultPosition, false, yesLabel);
    return dialog.ShowModal();
}

void ShowMessageBoxAfterInput(wxWindow* parent, const wxString& message, const wxString& caption, long style) {
    AfterQueuedInput([shown = wxWeakRef<wxWindow>(parent), message, caption, style] {
        wxWindow* top = shown ? wxGetTopLevelParent(shown.get()) : nullptr;
        if (top != nullptr && !top->IsBeingDeleted() && !wxPendingDelete.Member(top)) {
            ShowMessageBox(shown.get(), message, caption, style);
        }
    });
}
