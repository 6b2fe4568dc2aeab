#include "gui/kit/ListExport.h"

#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "basekit/text/DisplayText.h"
#include "basekit/VaeLogger.h"
#include "gui/kit/GuiConfig.h"
#include "gui/kit/KitServices.h"
#include "gui/kit/MessageDialogEx.h"
#include "gui/kit/OutputFile.h"
#include "probecore/include/IGeneralConfig.h"

void InsertStandardMenuItems(wxMenu* menu, int flags) {
    size_t position = 0;
    auto insert = [&](int id, const wxString& label, const char* image) {
        auto* item = new wxMenuItem(menu, id, label);
        // The cache reads each picture once and keeps it for the run.
        const wxBitmap* bitmap = GetKitServices().GetBitmap(image);
        if (bitmap->IsOk()) {
            item->SetBitmap(*bitmap);
        }
        menu->Insert(position++, item);
    };
    if (flags & LIST_MENU_COPY) {
        insert(ID_LIST_COPY, _("&Copy\tCtrl+C"), "copy_16.png");
        menu->InsertSeparator(position++);
    }
    if (flags & LIST_MENU_EXPORT_SELECTED) {
        insert(ID_LIST_EXPORT_SELECTED, _("Export &Selected..."), "export_sel.png");
    }
    if (flags & LIST_MENU_EXPORT_ALL) {
        insert(ID_LIST_EXPORT_ALL, _("Export &All..."), "export.png");
    }
}

void AppendCopyRow(wxString& text, size_t index, const std::vector<wxString>& cells) {
    if (index > 0) {
        text += '\n';
    }
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c > 0) {
            text += '\t';
        }
        text += CopyCell(cells[c]);
    }
}

wxString CopyText(const std::vector<std::vector<wxString>>& rows) {
    wxString text;
    for (size_t i = 0; i < rows.size(); ++i) {
        AppendCopyRow(text, i, rows[i]);
    }
    return text;
}

void PutOnClipboard(const wxString& text) {
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

bool CsvPlainNumber(const wxString& text) {
    size_t at = 0;
    if (at < text.length() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    if (at >= text.length() || !wxIsdigit(text[at])) {
        return false;
    }
    bool point = false;
    for (; at < text.length(); ++at) {
        const wxUniChar c = text[at];
        if (wxIsdigit(c) || (c == ',' && !point)) {
            continue;
        }
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        return c == '%' && at + 1 == text.length();
    }
    return true;
}

wxString CopyCell(const wxString& shown) {
    // The text as shown, without the marks that only lay it out: it pastes back
    // into an editor (which refuses a mark).
    return wxString(WithoutLayoutMarks(shown.ToStdWstring()));
}

wxString CsvInertCell(const wxString& shown) {
    // A mark before "=" hid a formula: the guard looks at the text without them.
    const wxString text = CopyCell(shown);
    if (text.length() < 2 || CsvPlainNumber(text)) {
        return text;
    }
    const wxUniChar first = text[0];
    if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') {
        return "'" + text;
    }
    return text;
}

wxString CsvLine(const std::vector<wxString>& cells) {
    wxString line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        wxString cell = CsvInertCell(cells[i]);
        cell.Replace("\"", "\"\"");
        line += '"';
        line += cell;
        line += '"';
    }
    line += '\n';
    return line;
}

bool WriteCsvFile(const wxString& path, const std::vector<wxString>& header, size_t rowCount,
                  const std::function<std::vector<wxString>(size_t)>& row) {
    OutputFile file(path);
    if (!file.IsOpen()) {
        VaeLogger::AddLineV("CSV export: cannot create a file beside %s: %s",
                            static_cast<const char*>(path.utf8_str()), strerror(errno));
        return false;
    }
    bool ok = file.Write(CsvLine(header));
    for (size_t i = 0; ok && i < rowCount; ++i) {
        ok = file.Write(CsvLine(row(i)));
    }
    if (!ok || !file.Commit()) {
        VaeLogger::AddLineV("CSV export: writing %s failed: %s", static_cast<const char*>(path.utf8_str()),
                            strerror(errno));
        return false;
    }
    return true;
}

bool AskCsvExportPath(wxWindow* parent, wxString& path) {
    IGeneralConfig* config = GetGeneralConfig();
    const wxString folder = config ? wxString(config->GetDefaultPath()) : wxString();
    wxFileDialog dialog(parent, _("Export"), folder, "export_tbl", "CSV (Comma delimited)(*.csv)|*.csv",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    dialog.Centre(wxBOTH);
    if (dialog.ShowModal() != wxID_OK) {
        return false;
    }
    path = dialog.GetPath();
    if (config) {
        config->SetDefaultPath(wxFileName(path).GetPath().ToStdWstring());
    }
    return true;
}

void ShowCsvExportResultAfterInput(wxWindow* parent, bool ok) {
    if (ok) {
        ShowMessageBoxAfterInput(parent, _("Export items success!"), "Tarvine", wxOK | wxICON_INFORMATION);
    } else {
        ShowMessageBoxAfterInput(parent, _("Export items failed!"), "Tarvine", wxOK | wxICON_ERROR);
    }
}

void ShowCsvExportResult(wxWindow* parent, bool ok) {
    if (ok) {
        ShowMessageBox(parent, _("Export items success!"), "Tarvine", wxOK | wxICON_INFORMATION);
    } else {
        ShowMessageBox(parent, _("Export items failed!"), "Tarvine", wxOK | wxICON_ERROR);
    }
}
