/*
 * Lets the user order, show and hide the packet list's columns and give protocols their own
 * colours, working on copies the page holds. TransferDataToWindow fills both copies from the
 * configuration, the handlers change them and mark the page modified, and ApplyChanges writes both
 * back whole. The checklist's row numbers double as positions in the column copy, and the colour
 * list draws straight from the colour copy, so a new order or changed colour rows must be followed
 * by ShowColumns or Reload. ProtocolColorDlg edits one entry in a copy of its own, which the page
 * reads after OK.
 */
#include "gui/options/OptDissectDisplayPnl.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "gui/base/PacketColumn.h"
#include "gui/base/SharedHelpers.h"
#include "gui/kit/ColourPicker.h"
#include "gui/kit/DialogFit.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/StoredColour.h"
#include "gui/options/OptionsCommandIds.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IDissectConfig.h"

namespace {

// Looked up afresh on each call and null without a configuration manager, so callers test the
// result before use.
IDissectConfig* DissectConfig() {
    IConfigManager* manager = GetConfigManager();
    return manager != nullptr ? manager->GetDissectConfig() : nullptr;
}

// Each button carries its command id, and the page binds its click and update handlers by that id.
wxSizer* ButtonColumn(wxWindow* parent, std::initializer_list<std::pair<int, wxString>> buttons) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (const auto& [id, label] : buttons) {
        column->Add(new wxButton(parent, id, label), 0, wxEXPAND | wxBOTTOM, 5);
    }
    return column;
}

}  // namespace

// Holds a reference to the page's rows, not a copy: changed rows are seen at once, but the control
// learns of a new row count only through Reload.
ProtocolColourList::ProtocolColourList(wxWindow* parent, wxWindowID id, const ProtocolColourRows& rows)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxSize(200, 130),
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_NO_HEADER),
      m_rows(rows) {
    // Column 0 has no width, so the names are seen in column 1; OnGetItemText ignores the column
    // number and gives the name for either.
    InsertColumn(0, wxEmptyString, wxLIST_FORMAT_LEFT, 0);
    InsertColumn(1, wxEmptyString, wxLIST_FORMAT_LEFT, 175);
    m_firstDataColumn = 1;
    m_stretchColumn = 1;
    m_stretchMinimum = 20;
    m_menuFlags = 0;
}

void ProtocolColourList::Reload() {
    // A virtual list stores no rows and asks for them by index, so its count has to follow the
    // vector. The Refresh covers edits that change a name or colour but leave the count as it was.
    SetItemCount(static_cast<long>(m_rows.Rows().size()));
    Refresh();
}

long ProtocolColourList::SelectedRow() const {
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

wxString ProtocolColourList::OnGetItemText(long item, long) const {
    // Between a deletion and the next Reload the control's count is larger than the vector, so an
    // index past the end gets empty text instead of a read outside it.
    if (item < 0 || item >= static_cast<long>(m_rows.Rows().size())) {
        return wxString();
    }
    return ProseToWxString(m_rows.Rows()[item].protocol);
}

wxItemAttr* ProtocolColourList::OnGetItemAttr(long item) const {
    if (item < 0 || item >= static_cast<long>(m_rows.Rows().size())) {
        return nullptr;
    }
    const ProtocolColor& row = m_rows.Rows()[item];
    // One attribute serves all rows and is refilled on each call, so the returned pointer
    // describes a row only until the next call. It is mutable because the override is const.
    m_attr.SetTextColour(ColourFromRGB(row.foreColor));
    m_attr.SetBackgroundColour(ColourFromRGB(row.backColor));
    return &m_attr;
}

OptDissectDisplayPnl::OptDissectDisplayPnl(wxWindow* parent, const wxString& title)
    : OptBasePanel(parent, title) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MakeHeading(this, _("Packet List Columns")), 0, wxEXPAND | wxALL, 5);
    auto* columnRow = new wxBoxSizer(wxHORIZONTAL);
    // Both lists scroll: their height is fixed, not that of all their rows.
    m_columnList = new wxCheckListBox(this, ID_OPT_DECODE_COLUMNS, wxDefaultPosition, wxSize(200, 150));
    columnRow->Add(m_columnList, 1, wxEXPAND | wxRIGHT, 5);
    columnRow->Add(
        ButtonColumn(this, {{wxID_UP, _("&Up")}, {wxID_DOWN, _("D&own")}, {wxID_DEFAULT, _("De&fault")}}));
    top->Add(columnRow, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    top->Add(MakeHeading(this, _("Protocol Colours")), 0, wxEXPAND | wxALL, 5);
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    // The colour rows are still empty here; TransferDataToWindow fills them and sets the list's
    // count.
    m_colourList = new ProtocolColourList(this, ID_OPT_DECODE_COLOURS, m_colours);
    colourRow->Add(m_colourList, 1, wxEXPAND | wxRIGHT, 5);
    colourRow->Add(ButtonColumn(
        this, {{wxID_ADD, _("&Add...")}, {wxID_EDIT, _("&Edit...")}, {wxID_DELETE, _("&Delete")}}));
    top->Add(colourRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    FinishPage(top);

    // Up and Down share one handler and one update handler, which tell the direction from the
    // event's id.
    Bind(wxEVT_BUTTON, &OptDissectDisplayPnl::OnMoveColumn, this, wxID_UP);
    Bind(wxEVT_BUTTON, &OptDissectDisplayPnl::OnMoveColumn, this, wxID_DOWN);
    Bind(wxEVT_BUTTON, &OptDissectDisplayPnl::OnDefaultColumns, this, wxID_DEFAULT);
    Bind(wxEVT_BUTTON, &OptDissectDisplayPnl::OnAddColor, this, wxID_ADD);
    Bind(wxEVT_BUTTON, &OptDissectDisplayPnl::OnEditColor, this, wxID_EDIT);
    Bind(wxEVT_BUTTON, &OptDissectDisplayPnl::OnDeleteColor, this, wxID_DELETE);
    Bind(wxEVT_LISTEX_ITEM_DCLICK, &OptDissectDisplayPnl::OnColorActivated, this, ID_OPT_DECODE_COLOURS);
    Bind(wxEVT_CHECKLISTBOX, &OptDissectDisplayPnl::OnColumnToggled, this, ID_OPT_DECODE_COLUMNS);
    Bind(wxEVT_UPDATE_UI, &OptDissectDisplayPnl::OnUpdateMoveColumn, this, wxID_UP);
    Bind(wxEVT_UPDATE_UI, &OptDissectDisplayPnl::OnUpdateMoveColumn, this, wxID_DOWN);
    Bind(wxEVT_UPDATE_UI, &OptDissectDisplayPnl::OnUpdateAddColor, this, wxID_ADD);
    Bind(wxEVT_UPDATE_UI, &OptDissectDisplayPnl::OnUpdateColorButtons, this, wxID_EDIT);
    Bind(wxEVT_UPDATE_UI, &OptDissectDisplayPnl::OnUpdateColorButtons, this, wxID_DELETE);
}

// Reads the configuration again into both copies, so a repeated call drops edits not yet applied.
// Without a configuration it still reports success, which leaves the lists empty rather than
// failing the dialog's data transfer.
bool OptDissectDisplayPnl::TransferDataToWindow() {
    IDissectConfig* dissect = DissectConfig();
    if (dissect == nullptr) {
        return true;
    }
    std::vector<std::string> supported;
    dissect->GetSupportedProtocols(supported);
    std::vector<ProtocolColor> colours;
    dissect->GetProtocolColors(colours);
    m_colours.Fill(supported, colours);
    m_colourList->Reload();

    std::vector<PktListColumn> columns;
    dissect->GetColumns(columns);
    m_columns.Fill(columns);
    ShowColumns(-1);
    return true;
}

// Rebuilds the whole checklist in the copy's order. Pass the row to select afterwards, or -1 to
// leave none selected.
void OptDissectDisplayPnl::ShowColumns(int selected) {
    m_columnList->Clear();
    for (const PktListColumn& column : m_columns.Columns()) {
        const PacketColumnInfo* info = PacketColumn::Instance().GetColumnInfo(column.colId);
        // A column id without information still gets a row, with an empty title. Skipping it would
        // shift the later rows, and a move or a tick would then hit the wrong column.
        const int index = m_columnList->Append(info != nullptr ? info->title : wxString());
        m_columnList->Check(index, column.display);
    }
    if (selected >= 0 && selected < static_cast<int>(m_columnList->GetCount())) {
        m_columnList->SetSelection(selected);
    }
}

// Writes both lists whole, whichever of them was changed; without a configuration nothing is
// written and the reason is given.
bool OptDissectDisplayPnl::ApplyChanges(wxString& reason) {
    IDissectConfig* dissect = DissectConfig();
    if (dissect == nullptr) {
        reason = _("The configuration is not available.");
        return false;
    }
    dissect->SetColumns(m_columns.Columns());
    dissect->SetProtocolColors(m_colours.Rows());
    return true;
}

void OptDissectDisplayPnl::OnMoveColumn(wxCommandEvent& event) {
    const int delta = event.GetId() == wxID_UP ? -1 : 1;
    const int selected = m_columnList->GetSelection();
    // Button states are refreshed by update events and can lag behind the list, so the move is
    // checked again here. With row 2 selected, Up asks for CanMove(2, -1) and Down for CanMove(2,
    // 1); without a selection the row is -1.
    if (!m_columns.CanMove(selected, delta)) {
        return;
    }
    // Move's result becomes the selected row, so pressing the same button again goes on from
    // there.
    ShowColumns(m_columns.Move(selected, delta));
    MarkModified(RESTART_TRACE_FILE);
}

void OptDissectDisplayPnl::OnDefaultColumns(wxCommandEvent&) {
    IDissectConfig* dissect = DissectConfig();
    if (dissect == nullptr) {
        return;
    }
    std::vector<PktListColumn> columns;
    // The defaults replace the page's copy only; the configuration keeps its columns until
    // ApplyChanges.
    dissect->GetDefaultColumns(columns);
    m_columns.Fill(columns);
    ShowColumns(-1);
    MarkModified(RESTART_TRACE_FILE);
}

void OptDissectDisplayPnl::OnColumnToggled(wxCommandEvent& event) {
    const int index = event.GetInt();
    // The control has already flipped the box when this event arrives, so IsChecked gives the new
    // state. The list needs no rebuild, as the order is unchanged.
    m_columns.SetShown(index, m_columnList->IsChecked(index));
    MarkModified(RESTART_TRACE_FILE);
}

void OptDissectDisplayPnl::OnAddColor(wxCommandEvent&) {
    // With no protocol name left to offer, the dialog would have nothing to choose from, so it is
    // not opened.
    if (m_colours.Available().empty()) {
        return;
    }
    ProtocolColorDlg dialog(this, m_colours.Available(), nullptr);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    m_colours.Add(dialog.GetProtocolColor());
    m_colourList->Reload();
    MarkModified(RESTART_TRACE_FILE);
}

bool OptDissectDisplayPnl::EditProtocolColor(long row) {
    // Callers pass their row unchecked: SelectedRow gives -1 when nothing is selected, and that
    // ends here with false.
    if (row < 0 || row >= static_cast<long>(m_colours.Rows().size())) {
        return false;
    }
    const ProtocolColor entry = m_colours.Rows()[row];
    ProtocolColorDlg dialog(this, m_colours.Available(), &entry);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    // OK counts as a change even when the same colours were chosen again, so the page is marked
    // modified either way.
    m_colours.Replace(static_cast<int>(row), dialog.GetProtocolColor());
    m_colourList->Reload();
    MarkModified(RESTART_TRACE_FILE);
    return true;
}

// Edit and Delete act on the selected row, the one their buttons are enabled by.
void OptDissectDisplayPnl::OnEditColor(wxCommandEvent&) {
    EditProtocolColor(m_colourList->SelectedRow());
}

void OptDissectDisplayPnl::OnDeleteColor(wxCommandEvent&) {
    const long row = m_colourList->SelectedRow();
    // The row is -1 without a selection; when Delete reports false, the list and the modified mark
    // stay as they are.
    if (!m_colours.Delete(static_cast<int>(row))) {
        return;
    }
    // A virtual list keeps its selection by index, not by entry. If row 2 of 5 is deleted, the old
    // row 3 moves to index 2 and would appear selected. The state is cleared before Reload because
    // a deleted last row no longer has a valid index afterwards.
    m_colourList->SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_colourList->Reload();
    MarkModified(RESTART_TRACE_FILE);
}

void OptDissectDisplayPnl::OnColorActivated(wxListEvent& event) {
    EditProtocolColor(event.GetIndex());
}

void OptDissectDisplayPnl::OnUpdateMoveColumn(wxUpdateUIEvent& event) {
    // Asks the same CanMove question as OnMoveColumn, so the button's state and the click's effect
    // agree.
    event.Enable(m_columns.CanMove(m_columnList->GetSelection(), event.GetId() == wxID_UP ? -1 : 1));
}

void OptDissectDisplayPnl::OnUpdateAddColor(wxUpdateUIEvent& event) {
    event.Enable(!m_colours.Available().empty());
}

void OptDissectDisplayPnl::OnUpdateColorButtons(wxUpdateUIEvent& event) {
    event.Enable(m_colourList->SelectedRow() >= 0);
}

ProtocolColorDlg::ProtocolColorDlg(wxWindow* parent, const std::vector<std::string>& available,
                                   const ProtocolColor* entry)
    : wxDialog(parent, wxID_ANY, _("Colour"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER) {
    if (parent != nullptr) {
        SetFont(parent->GetFont());
    }
    if (entry != nullptr) {
        m_entry = *entry;
    } else {
        m_entry.foreColor = 0x000000;
        m_entry.backColor = 0xFFFFFF;
    }
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Protocol Colour"));
    wxWindow* boxWindow = box->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    m_choice = new wxChoice(boxWindow, wxID_ANY);
    if (entry != nullptr) {
        // When editing, the entry's own name is the one choice and available is not used, so an
        // edit can change the colours but not the protocol.
        m_choice->Append(ProseToWxString(entry->protocol));
        m_choice->Disable();
    } else {
        for (const std::string& name : available) {
            m_choice->Append(ProseToWxString(name));
        }
    }
    m_fore = new wxColourPicker(boxWindow, wxID_ANY, ColourFromRGB(m_entry.foreColor));
    m_back = new wxColourPicker(boxWindow, wxID_ANY, ColourFromRGB(m_entry.backColor));
    grid->Add(MakeLabel(boxWindow, _("Protocol Name")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_choice, 0, wxEXPAND);
    grid->Add(MakeLabel(boxWindow, _("Foreground Colour")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_fore, 0, wxEXPAND);
    grid->Add(MakeLabel(boxWindow, _("Background Colour")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_back, 0, wxEXPAND);
    box->Add(grid, 1, wxEXPAND | wxALL, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(box, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateButtonRow(this, DIALOG_OK | DIALOG_CANCEL), 0, wxEXPAND);
    SetSizer(top);
    FitDialogToContents(this, wxSize(0, 0), 20);
}

bool ProtocolColorDlg::TransferDataToWindow() {
    // A new choice control has nothing selected. Without this step an added entry would keep an
    // empty protocol name if the user pressed OK without touching the list.
    if (m_choice->GetCount() > 0) {
        m_choice->SetSelection(0);
    }
    m_fore->SetColour(ColourFromRGB(m_entry.foreColor));
    m_back->SetColour(ColourFromRGB(m_entry.backColor));
    return true;
}

bool ProtocolColorDlg::TransferDataFromWindow() {
    // Without a selection the protocol stays as it was. When editing, the disabled choice still
    // has row 0 selected, so the same name is read back.
    if (m_choice->GetSelection() != wxNOT_FOUND) {
        m_entry.protocol = m_choice->GetStringSelection().utf8_string();
    }
    // The entry takes the pickers' colours only in this transfer, so a cancelled dialog never
    // hands new ones to the page.
    m_entry.foreColor = RGBFromColour(m_fore->GetColour());
    m_entry.backColor = RGBFromColour(m_back->GetColour());
    return true;
}
