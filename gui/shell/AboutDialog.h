#pragma once

// The modal "About" box: the header picture, the version line with the build
// date, links to the web site and to the support address, a line and OK. The
// caller shows it modally and destroys it. GUI thread.

#include <wx/dialog.h>
#include <wx/string.h>

class AboutDialog : public wxDialog {
public:
    // parent may be null.
    AboutDialog(wxWindow* parent, const wxString& title);
};

// The maker's web site (its host name is the link's label) and support address.
extern const char* const kWebSiteHost;
extern const char* const kWebSiteUrl;
extern const char* const kSupportEmail;

// " 1.2.34 (2026-12-12)": the version and BuildDateText.
wxString VersionText();
// The compiler's date of this build as FormatBuildDate gives it.
wxString BuildDateText();
// "Dec  7 2026" -> "2026-12-07". Runs of blanks count as one; a text not of the
// form "<English month abbreviation> <day> <year>" comes back as it is (its runs
// of blanks reduced to one).
wxString FormatBuildDate(const wxString& compilerDate);
