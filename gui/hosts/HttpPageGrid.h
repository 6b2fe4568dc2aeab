#pragma once

// The "Visited Pages" page of the HTTP application: one row per page record of
// the application, with the client that asked for it, its sub-URL count and when
// it was first and last asked for. Rows point at the application's records, held
// in a RecordCursor (a reset of the application empties the list); new records
// are appended at each refresh, also after a sort. From a row the user jumps to the client host or
// opens the URL in the system's browser. GUI thread only.

#include <functional>
#include <string>
#include <vector>

#include "gui/base/RecordCursor.h"
#include "gui/hosts/HostCommandIds.h"
#include "gui/kit/ListCtrlEx.h"

class AppObject;
class UpdateEvent;
struct HttpPageRow;

// The URL a recorded page text is opened with: http and https as they stand, a
// text without a scheme after "http://"; false with the reason for anything else,
// an empty text, blanks, control or direction characters (the text comes from the
// network).
bool MakeBrowserUrl(const wxString& text, wxString& url, wxString& error);
// A recorded page's bytes as the text MakeBrowserUrl takes: UTF-8 decoded, each byte
// of an ill-formed piece as "%XX" (so "/caf\xE9" opens "/caf%E9", the page asked for).
wxString BrowserUrlText(const std::string& bytes);

class HttpPageGrid : public ListCtrlEx {
public:
    enum { ID_JUMP_TO_HOST = ID_HOSTS_PAGE_JUMP_TO_HOST, ID_OPEN_URL = ID_HOSTS_PAGE_OPEN_URL };
    // Opens a URL in the browser; true when it started.
    using Launcher = std::function<bool(const wxString& url)>;

    // application: the HTTP application, not owned; may be null (nothing listed).
    HttpPageGrid(wxWindow* parent, AppObject* application, wxWindowID id);

    // Appends the records added since the last reload.
    void Reload();
    size_t GetRowCount() const { return m_rows.Count(); }
    // The record of a row as it is now; false past the rows.
    bool GetRow(long row, HttpPageRow& out) const;
    // Opens the URL of row through the launcher (the system's browser by default),
    // refusing what MakeBrowserUrl refuses with a message.
    void OpenUrl(long row);
    // Jumps to the client host of row on the current page.
    void JumpToHost(long row);
    // For tests: where URLs go instead of the browser.
    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

    wxString OnGetItemText(long item, long column) const override;

protected:
    int OnGetItemColumnImage(long item, long column) const override;
    void BuildContextMenu(wxListEvent& rightClick, wxMenu* menu) override;
    bool SortItems(int column, bool descending) override;
    // The page record: a sort keeps the selection on its pages.
    const void* RowRecord(long row) const override { return row >= 0 ? m_rows.At(size_t(row)) : nullptr; }

private:
    void OnUpdate(UpdateEvent& event);
    void OnJumpToHost(wxCommandEvent& event);
    void OnOpenUrl(wxCommandEvent& event);
    void OnDoubleClick(wxListEvent& event);
    // The row a command acts on: the one its menu was opened on, else the first selected.
    long CommandRow() const;

    AppObject* m_application;
    RecordCursor<const void, AppObject> m_rows;
    long m_menuRow = -1;
    Launcher m_launcher;
};
