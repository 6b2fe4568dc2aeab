/*
 * Builds a fixed-layout about box whose version line is put together by three free functions.
 * VersionText joins the version numbers with BuildDateText, which hands the compiler's __DATE__ to
 * FormatBuildDate for rewriting as year-month-day. The constructor only creates controls and
 * sizers, and the window owns both. No event handler is needed, because wxDialog itself closes the
 * box on wxID_OK.
 */
#include "gui/shell/AboutDialog.h"


#include <wx/button.h>
#include <wx/font.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "gui/base/BitmapCache.h"
#include "gui/kit/DialogFit.h"

// The extern declarations in the header give these three constants external linkage; a const at
// namespace scope would otherwise be private to its source file.
const char* const kWebSiteHost = "www.tarvine.net";
const char* const kWebSiteUrl = "https://www.tarvine.net/";
const char* const kSupportEmail = "support@tarvine.net";

namespace {

constexpr int kVersion[] = {1, 2, 34};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Shared by every about box of the run; the toolkit's fonts outlive no dialog
// that uses them, so a static object is safe (it goes after the last dialog).
const wxFont& AboutFont() {
    // Built on the first call rather than at program load, when the toolkit is not yet
    // initialised.
    static const wxFont font(wxFontInfo(9).Family(wxFONTFAMILY_SWISS).Bold());
    return font;
}

wxStaticText* AboutText(wxWindow* parent, const wxString& text) {
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    label->SetFont(AboutFont());
    return label;
}

// Stricter than ToLong, which also takes a sign or leading blanks: "-7" and an empty text are
// refused here.
bool IsNumber(const wxString& text) {
    if (text.empty()) {
        return false;
    }
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

AboutDialog::AboutDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticBitmap(this, wxID_ANY, *BitmapCache::Instance()->GetBitmap("about_hdr.png")), 0,
               wxEXPAND, 5);
    sizer->Add(AboutText(this, VersionText()), 0, wxALL, 5);

    auto* contact = new wxBoxSizer(wxHORIZONTAL);
    contact->Add(AboutText(this, _("Contact us by")), 0, wxALL, 5);
    contact->Add(new wxGenericHyperlinkCtrl(this, wxID_ANY, kWebSiteHost, kWebSiteUrl), 0, wxALL, 5);
    contact->Add(AboutText(this, _("or")), 0, wxALL, 5);
    // The wxString around "mailto:" is needed, since two plain C strings cannot be joined with +.
    contact->Add(new wxGenericHyperlinkCtrl(this, wxID_ANY, kSupportEmail, wxString("mailto:") + kSupportEmail), 0,
                 wxALL, 5);
    sizer->Add(contact, 0, wxEXPAND, 5);

    sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
               wxEXPAND | wxALL, 5);
    sizer->AddStretchSpacer(1);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    sizer->Add(ok, 0, wxALL | wxALIGN_RIGHT, 5);
    SetSizer(sizer);
    FitDialogToContents(this);
}

wxString VersionText() {
    return wxString::Format(" %d.%d.%d (%s)", kVersion[0], kVersion[1], kVersion[2], BuildDateText());
}

wxString BuildDateText() {
    return FormatBuildDate(__DATE__);
}

wxString FormatBuildDate(const wxString& compilerDate) {
    wxString text = compilerDate;
    // __DATE__ pads a one-digit day with a blank, so the text is reduced until no double blank is
    // left; the splitting below relies on single blanks.
    while (text.Replace("  ", " ") > 0) {
    }
    const int first = text.Find(' ');
    if (first == wxNOT_FOUND) {
        return text;
    }
    const wxString month = text.Left(first);
    int monthNumber = 0;
    for (int i = 0; i < 12; ++i) {
        if (month == kMonths[i]) {
            monthNumber = i + 1;
            break;
        }
    }
    if (monthNumber == 0) {
        return text;
    }
    const wxString rest = text.Mid(first + 1);
    const int second = rest.Find(' ');
    if (second == wxNOT_FOUND) {
        return text;
    }
    const wxString day = rest.Left(second);
    const wxString year = rest.Mid(second + 1);
    long d = 0;
    long y = 0;
    // The year is everything after the second blank, so "Dec 7 2026 x" fails here and comes back
    // as text. ToLong still has to be checked, as a long row of digits can overflow.
    if (!IsNumber(day) || !IsNumber(year) || !day.ToLong(&d) || !year.ToLong(&y)) {
        return text;
    }
    return wxString::Format("%04ld-%02d-%02ld", y, monthNumber, d);
}

