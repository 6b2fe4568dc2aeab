#pragma once

// What the report lists (ListCtrlEx) and the data-view grids (DataViewCtrlEx)
// share: their command ids, the standard context-menu items, and the CSV export
// (the file dialogue, the file format and the result message). GUI thread only.
//
// File format: one line per row, every field enclosed in double quotes with a
// double quote inside it doubled (RFC 4180), fields separated by ",", each line
// ended by "\n"; UTF-8 without a byte-order mark.

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

class wxMenu;
class wxWindow;

// Commands every list and grid shares.
enum ListCommandId {
    ID_LIST_COPY = 5032,  // wxID_COPY
    ID_LIST_EXPORT_ALL = 6199,
    ID_LIST_EXPORT_SELECTED = 6200,
};

// Standard context-menu items (menu flags).
enum ListMenuFlag {
    LIST_MENU_COPY = 1,
    LIST_MENU_EXPORT_ALL = 2,
    LIST_MENU_EXPORT_SELECTED = 4,
};

// Inserts at the top of the menu, as the flags say: "&Copy\tCtrl+C" and a
// separator, "Export &Selected...", "Export &All...", each with its picture from
// the bitmap cache.
void InsertStandardMenuItems(wxMenu* menu, int flags);

// The copy text of rows: cells joined by TAB, rows by "\n", no line end after
// the last row; each cell as CopyCell gives it.
wxString CopyText(const std::vector<std::vector<wxString>>& rows);
// Appends row index of such a text to text: a row at a time, so a long copy can be
// built where it suits (touches no window: any thread).
void AppendCopyRow(wxString& text, size_t index, const std::vector<wxString>& cells);
// Puts text on the clipboard when the clipboard opens; nothing otherwise.
void PutOnClipboard(const wxString& text);

// One line of the file: the cells quoted and joined, "\n" at the end, each cell
// made inert first (CsvInertCell).
wxString CsvLine(const std::vector<wxString>& cells);
// What the clipboard gets of a shown text: the display text without its layout
// marks (basekit WithoutLayoutMarks: the text as shown, which pastes back into a
// name editor as the same name: a name the user typed as typed, a text from
// traffic with its escapes). The clipboard is no CSV file: a cell starting with
// "=" or "@" is copied as it is. The one treatment of every copy (lists, grids,
// the decode tree, the bytes as text).
wxString CopyCell(const wxString& shown);
// A cell a spreadsheet shows as text and never runs as a formula: CopyCell's text,
// and one that then starts with "=", "+", "-", "@", a tab or a carriage return gets
// a leading "'", unless it is a plain number ("-5", "+1,024.5", "-12%") or a single
// character. Cells come from traffic (URLs, names); nothing else is changed. The
// treatment of the CSV export only.
wxString CsvInertCell(const wxString& text);
// True for an optionally signed decimal with "," groups, one "." and an optional
// final "%".
bool CsvPlainNumber(const wxString& text);

// Writes the header line and rowCount rows (row(i) gives the cells of row i) to
// path. The file is written beside the target and renamed over it only when every
// write succeeded, so a failure leaves an existing file as it was. True only then.
bool WriteCsvFile(const wxString& path, const std::vector<wxString>& header, size_t rowCount,
                  const std::function<std::vector<wxString>(size_t)>& row);

// The "Export" save dialog over parent, starting in the last folder of the file
// dialogs; on OK stores the chosen folder as that folder, sets path and returns
// true.
bool AskCsvExportPath(wxWindow* parent, wxString& path);

// "Export items success!" or "Export items failed!" in a message box over parent.
void ShowCsvExportResult(wxWindow* parent, bool ok);
// ShowCsvExportResult once the event loop has handled the input queued now (what
// a wait held, AfterQueuedInput); nothing when parent or its top-level window has
// gone or is going by then.
void ShowCsvExportResultAfterInput(wxWindow* parent, bool ok);
