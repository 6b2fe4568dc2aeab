/*
 * Shows the event actions as a virtual report list whose rows are read straight from m_actions:
 * OnGetItemText supplies the description, GetCheckState the severity boxes. The constructor fills
 * the vector with clones; adding, editing, deleting and checking change it and then call Reshow,
 * which brings the row count and the screen back in line. ColumnBit does the mapping from column
 * to mask bit for both drawing and toggling, so the two agree. The vector holds owning raw
 * pointers, so whoever takes one out must delete it or hand it over.
 */
#include "gui/base/ActionListCtrl.h"

#include <wx/imaglist.h>
#include <wx/intl.h>
#include <wx/time.h>

#include "gui/base/ActionDialog.h"
#include "gui/base/BitmapCache.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/WaitPanel.h"
#include "probecore/include/ActionBase.h"
#include "probecore/include/EventLog.h"
#include "probecore/include/IConfigManager.h"
#include "probecore/include/IEventSetting.h"

namespace {

const char* const kSeverityImages[] = {"infor_16.png", "minor_16.png", "major_16.png", "severe_16.png"};
constexpr int kFirstSeverityColumn = 2;

}  // namespace

ActionListCtrl::ActionListCtrl(wxWindow* parent, wxWindowID id, bool readOnly)
    : ListCtrlEx(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME),
      m_readOnly(readOnly) {
    InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 0);
    InsertColumn(1, _("Action"), wxLIST_FORMAT_LEFT, 100);
    for (int severity = 0; severity < 4; ++severity) {
        InsertColumn(kFirstSeverityColumn + severity, wxString(), wxLIST_FORMAT_CENTRE, 26);
    }
    m_firstDataColumn = 1;
    for (int severity = 0; severity < 4; ++severity) {
        m_checkColumns.insert(kFirstSeverityColumn + severity);
    }
    m_stretchColumn = 1;
    m_stretchMinimum = 100;
    m_menuFlags = 0;

    auto* images = new wxImageList(16, 16, true);
    for (const char* name : kSeverityImages) {
        images->Add(*BitmapCache::Instance()->GetBitmap(name));
    }
    AddStateImages(images, wxIMAGE_LIST_SMALL);
    // The severity images went into the image list first, so image index 0 to 3 equals the
    // severity number. Adding another image ahead of them would shift the header pictures.
    for (int severity = 0; severity < 4; ++severity) {
        SetColumnImage(kFirstSeverityColumn + severity, severity);
    }

    IConfigManager* manager = GetConfigManager();
    if (IEventSetting* setting = manager != nullptr ? manager->GetEventSetting() : nullptr) {
        // Null entries are left out because the row methods dereference m_actions without a check.
        // Without a config manager or event settings the list starts empty.
        for (const ActionBase* action : setting->GetActions()) {
            if (action != nullptr) {
                m_actions.push_back(action->Clone());
            }
        }
    }
    Bind(wxEVT_LISTEX_ITEM_CHECK, &ActionListCtrl::OnCheckChanged, this);
    Bind(wxEVT_LISTEX_ITEM_UNCHECK, &ActionListCtrl::OnCheckChanged, this);
    Reshow();
}

// Deletes whatever is still in the vector, so an owner that keeps pointers from GetActions has to
// remove them from it first.
ActionListCtrl::~ActionListCtrl() {
    for (ActionBase* action : m_actions) {
        delete action;
    }
}

// Column 2 gives 1, column 3 gives 2, column 4 gives 4 and column 5 gives 8. Column 1 or 6 gives
// 0, a mask that matches and changes nothing.
uint32_t ActionListCtrl::ColumnBit(long column) {
    return column >= kFirstSeverityColumn && column < kFirstSeverityColumn + 4
               ? 1u << (column - kFirstSeverityColumn)
               : 0;
}

const EventLog& ActionListCtrl::SampleEvent() {
    static EventLog sample;
    // An empty destination address marks the sample as not yet filled. Filling it sets the
    // address, so later calls return the same event with the time of the first call.
    if (sample.dstAddress.bytes.empty()) {
        sample.severity = 8;
        sample.type = EVENT_PACKET;
        sample.layer = LAYER_APPLICATION;
        // Milliseconds times 1,000,000 gives nanoseconds.
        sample.timestamp = static_cast<uint64_t>(wxGetUTCTimeMillis().GetValue()) * 1000000ull;
        sample.packetIndex = 0;
        const uint8_t source[] = {1, 1, 1, 1};
        const uint8_t destination[] = {2, 2, 2, 2};
        sample.srcAddress = Address(Address::IPV4, source);
        sample.dstAddress = Address(Address::IPV4, destination);
        sample.srcPort = 1111;
        sample.dstPort = 2222;
        sample.description = L"Just for testing";
    }
    return sample;
}

wxString ActionListCtrl::OnGetItemText(long item, long column) const {
    if (column == 1 && item >= 0 && item < static_cast<long>(m_actions.size())) {
        return m_actions[item]->GetDescription();
    }
    return wxString();
}

// A severity mask of 9 (1 + 8) checks columns 2 and 5. A read-only list lacks the enabled flag but
// still shows the checks.
int ActionListCtrl::GetCheckState(long item, int column) const {
    int state = m_readOnly ? 0 : CHECK_STATE_ENABLED;
    const uint32_t bit = ColumnBit(column);
    if (bit != 0 && item >= 0 && item < static_cast<long>(m_actions.size()) &&
        (m_actions[item]->GetSeverity() & bit) != 0) {
        state |= CHECK_STATE_CHECKED;
    }
    return state;
}

void ActionListCtrl::OnCheckChanged(wxListEvent& event) {
    event.Skip();  // the owner learns of the change
    const long item = event.GetIndex();
    if (item < 0 || item >= static_cast<long>(m_actions.size())) {
        return;
    }
    // With mask 5, checking column 3 gives 5 | 2 = 7; unchecking column 2 after that gives 7 & ~1
    // = 6.
    const uint32_t bit = ColumnBit(event.GetColumn());
    ActionBase* action = m_actions[item];
    if (event.GetEventType() == wxEVT_LISTEX_ITEM_CHECK) {
        action->SetSeverity(action->GetSeverity() | bit);
    } else {
        action->SetSeverity(action->GetSeverity() & ~bit);
    }
    Reshow();
}

void ActionListCtrl::Reshow() {
    // A virtual list asks for rows by this count, so it has to follow the vector before the
    // repaint.
    SetItemCount(static_cast<long>(m_actions.size()));
    Refresh();
}

bool ActionListCtrl::AddAction() {
    ActionDialog dialog(this, _("Create Action"), nullptr, true);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    m_actions.push_back(dialog.CreateAction());
    Reshow();
    return true;
}

bool ActionListCtrl::EditAction(long row) {
    if (row < 0 || row >= static_cast<long>(m_actions.size())) {
        return false;
    }
    ActionDialog dialog(this, _("Edit Action"), m_actions[row], true);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    delete m_actions[row];
    // The replacement keeps the index, so the other rows stay where they are.
    m_actions[row] = dialog.CreateAction();
    Reshow();
    return true;
}

bool ActionListCtrl::DeleteAction(long row) {
    if (row < 0 || row >= static_cast<long>(m_actions.size())) {
        return false;
    }
    delete m_actions[row];
    // Erasing drops just the pointer, hence the delete before it. Later rows move up: after
    // deleting row 1 of three, the former row 2 is row 1.
    m_actions.erase(m_actions.begin() + row);
    Reshow();
    return true;
}

bool ActionListCtrl::TestAction(long row) {
    if (row < 0 || row >= static_cast<long>(m_actions.size())) {
        return false;
    }
    const EventLog& sample = SampleEvent();
    // Declared outside the inner block, whose end destroys the wait panel before a failure message
    // can open.
    bool done = false;
    {
        WaitPanel busy(_("Please wait, testing..."), this);
        done = m_actions[row]->DoAction(&sample);
    }
    if (!done) {
        ShowMessageBoxAfterInput(this, _("Test failed, please check the configuration!"), "Tarvine",
                                 wxOK | wxICON_ERROR);
    }
    return true;
}
