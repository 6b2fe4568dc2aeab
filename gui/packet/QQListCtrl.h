#pragma once

// The "QQ Accounts" page of the QQ application: one row per account the
// application saw, with the client's address, the client version and when the
// account was first and last seen. Rows point at the application's records, held
// in a RecordCursor, so their texts follow the records; new accounts are appended
// at each refresh, and only the application's reset empties the list. A row's
// context menu jumps to its client host. GUI thread only.

#include <cstdint>
#include <vector>

#include "gui/base/RecordCursor.h"
#include "gui/kit/ListCtrlEx.h"
#include "gui/packet/PacketCommandIds.h"

class AppObject;
class UpdateEvent;
struct QQAccount;

class QQListCtrl : public ListCtrlEx {
public:
    static constexpr int kJumpToHost = ID_QQ_JUMP_TO_HOST;

    // application: the QQ application object, not owned.
    QQListCtrl(wxWindow* parent, AppObject* application, wxWindowID id);

    // Appends the accounts seen since the last reload.
    void Reload();
    // The accounts held, for comparing pointers only.
    const std::vector<const QQAccount*>& GetRows() const { return m_rows.Held(); }

    wxString OnGetItemText(long item, long column) const override;

protected:
    int OnGetItemColumnImage(long item, long column) const override;
    void BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) override;
    bool SortItems(int column, bool descending) override;
    // The account record: a sort keeps the selection on its accounts.
    const void* RowRecord(long row) const override { return Account(row); }

private:
    // Row row's account; none for a row out of range or one the application has
    // freed since the rows were read.
    const QQAccount* Account(long row) const;
    void OnUpdate(UpdateEvent& event);
    void OnJumpToHost(wxCommandEvent& event);

    AppObject* m_application;
    RecordCursor<const QQAccount, AppObject> m_rows;
};
