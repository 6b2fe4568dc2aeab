#pragma once

// The import and export steps the manager windows share: the file dialogs in the
// general configuration's default folder, the overwrite question, the extension a
// bare export name gets and the message boxes of a failed or limited import.
// GUI thread; the dialogs are modal over parent.

#include <wx/string.h>

#include "probecore/include/ImportCounts.h"

class wxWindow;

// Asks for an existing file to import (wildcard as wxFileDialog takes it), starting
// in the default folder. The chosen file, or empty when cancelled; folder, when
// given, receives the dialog's folder.
wxString ChooseImportFile(wxWindow* parent, const wxString& wildcard, wxString* folder = nullptr);

// Asks whether the import may overwrite like items (question; warningId the switch
// that can silence it). On yes folder becomes the default folder. True to go on.
bool ConfirmImport(wxWindow* parent, int warningId, const wxString& question, const wxString& folder);

// Asks where to export (defaultName offered, overwriting asked by the dialog); a
// confirmed folder becomes the default folder. The chosen file as given, or empty
// when cancelled.
wxString ChooseExportFile(wxWindow* parent, const wxString& defaultName, const wxString& wildcard);

// path with "." + extension appended when it has none.
wxString WithExtension(const wxString& path, const wxString& extension);

// An import or export that failed: text in an error box.
void ShowExchangeError(wxWindow* parent, const wxString& text);

// The notice of an import worth a warning box (text empty: nothing shown).
void ShowImportNotice(wxWindow* parent, const wxString& text);

// The limit notice (ImportLimitText) when the import refused items or, having added
// some, left the list full (so the next import will refuse); followed by
// ImportInvalidText when the editor's checks refused entries.
void ShowImportLimit(wxWindow* parent, const ImportCounts& counts, bool full, const wxString& limitText);
