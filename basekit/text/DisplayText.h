#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "basekit/BaseKitExport.h"

// The left-to-right mark a display text holds for its layout; one that is right
// to left only (below) holds right-to-left marks (U+200F) too. Besides these
// marks, the only hidden characters a display text holds are those that show in
// their neighbours (ShowsInContext).
constexpr wchar_t kLayoutMark = 0x200E;

// Display text: what a window, a log line, a mail or an export shows of a text that
// came from traffic or from a file. Two displays serve such texts, by what the text is:
// - the name display (Utf8ToDisplay, WideToDisplay) for every text that names a host
//   or a domain: DNS names, a Host header, the host part of a URL, the domain of a
//   mail address, resolved and learnt names, the entries of a name table read from
//   a file. It writes out what hides, reorders or breaks a line, and every character
//   by which one name could pose as another (below);
// - the prose display (Utf8ProseToDisplay, WideProseToDisplay) for everything people
//   write: mail subjects, page titles, user agents, header values, message text, the
//   dissectors' summaries and tree texts of such fields, the free text of files. It
//   writes out only what hides, reorders or breaks a line (below) and shows every
//   other character as written.
// A text that holds both (a URL; a summary quoting a DNS name or a mail domain,
// whose dissector marks them: PacketInfo::MarkInfoName) shows its names by the
// name display.
//
// The name display. Written so that a sender can neither break a row
// into lines, nor make the program's own words or the parts of the text appear in
// another order, nor pose one text as another. Two different texts show as
// different sequences of characters, laid out by the Unicode bidi algorithm in a
// left-to-right line, except:
// - where their difference is an emoji presentation selector after a character
//   drawn as emoji anyway ("\u2615" and "\u2615\ufe0f");
// - where their difference is a character that shows in its neighbours only as an
//   emoji font draws them (ShowsInContext: the joiners of a recommended ZWJ
//   sequence, a presentation selector after an emoji), and the system draws the
//   text without one: "\U0001f468\u200d\U0001f469\u200d\U0001f466" is drawn as
//   its three people, "\u2615\ufe0e" as "\u2615", by text fonts alone. Every other
//   joiner and selector shows in the glyphs beside it (where a font of the system
//   draws them) or is written out;
// - where their difference is a zero-width space between two characters of a
//   script written without spaces between words (ShowsInContext: Khmer, Thai,
//   Lao, Myanmar), the word break its writers put there and no font draws;
// - two texts that show right-to-left letters and no left-to-right one (laid out
//   in their own direction, below), hold the same characters and the same
//   right-to-left letters in the same order: where a digit group and the signs
//   and separators beside it stand need not show ("\u05e91.1%" and "\u05e91%.1"
//   both show "1.1%" left of the letter, "\u05e91/1%" and "\u05e91%/1" alike). The
//   bidi algorithm lays them out alike, and so does an editor: marks that told
//   them apart would show such a text in another order than the reader's.
// Different characters that fonts draw alike are not told apart beyond what
// follows: the Arabic-Indic digits and the extended ones ("\u0661" and "\u06f1",
// two forms of one digit) show as they are, each as its font draws it. The
// look-alikes of Unicode's own data show apart as below. The text is written as it
// is except:
// - every hidden character (IsHiddenControl) is written out: "\t", "\r", "\n", the
//   other C0 controls and DEL "\x1b" style (two lower-case hex digits), the others
//   up to U+FFFF "\u200b" style (four), past it "\U000e0041" style (eight); NUL
//   bytes are shown ("\x00") and the text after them kept. A character that shows
//   in its neighbours (ShowsInContext: joiners, emoji sequences) stands as it is;
// - each byte of an ill-formed UTF-8 piece is written "\xff" style (Utf8ToDisplay;
//   "\x80" to "\xff" never stand for a character), so a bad byte and a real U+FFFD
//   show apart;
// - a backslash is written twice ("\\"), so the text "\u200b" never reads as an
//   escape; before a dot it stands single ("\." is no escape of the display), so a
//   DNS name's escaped dot reads as zone files write it ("www\.bank.com");
// - a text that is not in Unicode normalisation form C (host names are, by their
//   own rules) has every character that NFC would compose or reorder (its
//   combining marks: NFC_Quick_Check not Yes, or a combining class) written out:
//   "cafe\u0301.com" stands apart from "caf\u00e9.com";
// - a label (a run of letters, marks, digits, format characters and "-" between
//   any other characters: "a.b-c/d" has the labels "a", "b-c" and "d"), read by
//   code point and taken as it is drawn (each character as what it folds to under
//   compatibility), by the look-alike rule (basekit/text/LookAlikeRule.h):
//   - whose letters, digits and marks are of more than one script below ICU's
//     highly restrictive level (one script, or Latin with the scripts of Chinese,
//     Japanese or Korean), or whose digits are of more than one numbering system,
//     has all but the script and the numbering system most of it is of (the
//     first of equals) written out: Cyrillic "\u0430pple.com" stands apart from
//     "apple.com", "g\u0966\u0966gle" from "google", "paypa\u0661" from "paypal";
//   - split too at every hidden or escaped character (so that no mark, hidden
//     character or joiner steps around the rule), a part each of whose characters
//     draws as ASCII letters, digits and "-" by its confusable skeleton (UTS #39,
//     ICU's data; a nonspacing mark, drawn on what precedes it, looked through),
//     one of which poses as an ASCII character, draws as an ASCII label: all of it
//     that is not ASCII is written out, whatever its scripts.
//     "\u0455\u0441\u043e\u0440\u0435.com" stands apart from "scope.com", Armenian
//     "\u0561\u0561\u0561" from "www", "\u0261oo\u0261le" (Latin IPA) from "google",
//     "\u0417\u0417" from "33", "\uff57\uff57\uff57" from "www", Cherokee, Lisu, Coptic
//     and mathematical letters alike, "\u0455\u0441\u043e\u0440\u0435\U0001d17c" from
//     "scope" and "\u0455\u0441\u00ad\u043e\u0440\u0435" from "sc\u00adope". Each character is
//     taken by its skeleton as written ("\u03f9" as "C") and as folded, symbols and
//     punctuation too ("paypa\u2223" from "paypal"); a modifier letter, a spacing
//     mark or a selector beside a label's letters hides none of them. A Latin
//     letter of ICU's recommended set poses as nothing ("Aral\u0131k", "c\u0153ur",
//     "\u00c6r\u00f8" show as they are; "\u0133s" and Kabyle "Me\u0263" do not), nor
//     does a digit of a script in use (the Arabic-Indic "\u0661"), and a word holding a letter whose skeleton holds a mark
//     ("\u0391\u03b8\u03ae\u03bd\u03b1") or one of a script's own
//     ("\u043f\u0440\u0438\u043c\u0435\u0440") shows as it is. What that leaves written out of
//     ordinary words: those of another script whose every letter draws as an ASCII
//     one (Russian "\u0412\u0441", whose letters draw as "Bc"; LookAlikeRule.h names
//     them). Labels that look alike and are neither ASCII nor drawn as ASCII (two
//     words of other scripts) are not told apart;
// - a character that IDNA (UTS #46, ICU's data) maps to other characters than its
//   case fold, or disallows, is written out, which no registered name holds:
//   "z\u00fcr\u2170ch.ch" stands apart from "z\u00fcrich.ch", "\u217dafe.fr" from
//   "cafe.fr", "\u2139" from "i", "Windows\u2122" and "Loading\u2026" (prose, shown
//   as written by the prose display) have their last character written out; a
//   capital ("\u00c9", "\u0130") maps to its case fold and shows;
// - a letter of a script in use drawn as ".", "/", ":" or "@" beside a letter of a
//   script its writers do not mix with it in one label is written out, whatever
//   ICU's restriction level says: "google.com\u30ceevil.com" and the same with
//   "\u4e3f" stand apart from "google.com/evil.com", while "\u30ce\u30fc\u30c8" and
//   "\u65e5\u672c\u30ce" show (Han, kana and Hangul go together);
// - a character drawn as, folded to or mapped by IDNA to ".", "/", ":" or "@"
//   that is no script's own letter is written out: "amazon\uff0ecom" stands apart
//   from "amazon.com", "bank\uff1a8080" from "bank:8080", "www\u2488com" from
//   "www1.com". Two kinds show as they are: a
//   punctuation mark whose Script_Extensions name scripts (the ideographic full
//   stop "\u3002", the Armenian "\u0589") where the nearest letter before it and
//   the nearest after it, where there is one and one at least, are of those
//   scripts: "\u3053\u3093\u306b\u3061\u306f\u3002" and "\u6771\u4eac\u3002\u5927\u962a"
//   show as they are, "google\u3002com", "\u65e5\u672c\u3002com" and
//   "192\u3002168" have it written out; and a decimal digit (the Arabic-Indic
//   zeros "\u0660" and "\u06f0", drawn as ".") where the character right before
//   or right after it is a decimal digit of its own numbering system: the numbers
//   "\u0662\u0660\u0662\u0664", "\u06f1\u06f4\u06f0\u06f0" and "\u0661\u0660.\u0665" show
//   as they are (and "\u0661\u0660\u0661" so draws as "l.l"), a zero between
//   letters ("\u0645\u062b\u0627\u0644\u0660\u0645\u0635\u0631"), beside ASCII letters
//   or digits ("a\u0660b", "1\u06602") or beside another system's digits only
//   ("\u0661\u06f0\u0661") is written out. Such a digit shown is a digit of its
//   label: "\u0661\u0660\u06605" has the "5" written out;
// - a character drawn as a space, a hyphen or nothing is written out: every
//   White_Space character but U+0020 that is not hidden (no-break, figure, thin,
//   hair, narrow no-break, ideographic ...: "my\u00a0pc" stands apart from
//   "my pc"), every one whose skeleton folded by compatibility is a hyphen or
//   spaces ("pay\u2010pal", "pay\u2011pal" apart from "pay-pal"), the object
//   placeholder (Line_Break CB, U+FFFC: "pay\ufffcpal") and the blanks
//   (IsBlankCharacter: "server\u2800");
// - a joiner or selector that does not show in its neighbours as they are shown
//   (ShowsInContext, asked with every escaped character standing as its escape):
//   a non-joiner beside an escaped character joins nothing and is written out;
// - layout marks where the bidi algorithm would otherwise lay out the text in
//   another order than its own or two texts alike. A text with right-to-left
//   letters (Hebrew, Arabic ...) and no left-to-right one (nor an escape) shows as
//   it is laid out in its own direction, as an editor shows it ("\u05e9\u05e8\u05ea
//   2 (\u05e8\u05d0\u05e9\u05d9)" reads right to left, the number and the bracket
//   in their place): a left-to-right mark at each end and right-to-left marks
//   (U+200F) inside them where it does not start or end with such a letter. In a
//   text mixing directions, a left-to-right mark goes after a right-to-left run
//   that a digit or a mirrored character (a bracket) would join
//   ("pay.\u05e9.1.test" and "pay.1.\u05e9.test" show apart), at the start of a
//   text whose first strong character is right to left (its line stays left to
//   right in any cell) and at the end of a text that ends right to left (the
//   program's words after it keep their place). Right-to-left words with spaces
//   or other neutral characters between them are one run and read in their
//   natural order.
// Allocates the result; one pass over a text whose labels are each of one script,
// none drawn as an ASCII one, with no character that NFC may change and none that
// shows in its neighbours (nearly every name), two otherwise. What ICU says of a
// character is asked at its first use and kept; ASCII asks nothing of it. Not for
// per-packet paths.
BASEKIT_API std::wstring Utf8ToDisplay(std::string_view text);
// The same for a text that is wide already (read from a file).
BASEKIT_API std::wstring WideToDisplay(std::wstring_view text);

// The prose display: a text people write (see the top), shown as its writer wrote it
// ("Windows\u2122 11", "\u00bd cup", "\u2116 5", "\u6ce8\u610f\uff1a\u8bf7\u52ff\u5438\u70df",
// "\u5317\u4eac\uff0f\u4e0a\u6d77", the Urdu full stop "\u06d4", "\u2139\ufe0f"). What
// it writes out, by class, as the name display writes it:
// - every hidden character (IsHiddenControl) that shows in no neighbour
//   (ShowsInContext): the controls (a line break, a tab, an escape: "\n", "\x1b"),
//   the line and paragraph separators, the bidi controls, embeddings, overrides and
//   isolates ("\u202e"), and the characters drawn as nothing where they stand (a
//   zero-width space between Latin words, a joiner between letters that do not join,
//   a selector after a letter it selects nothing of, tags outside a flag). A
//   non-joiner or joiner between letters where a script uses it (the Persian
//   "\u06a9\u062a\u0627\u0628\u200c\u0647\u0627"), a zero-width space between words of a
//   script written without spaces and the joiners and selectors of an emoji show;
// - each byte of an ill-formed UTF-8 piece ("\xff"; Utf8ProseToDisplay);
// - a backslash, written twice (single before a dot), so no text reads as an escape.
// Nothing else: no look-alike, separator, space or normalisation rule applies, so
// two pieces of prose that draw alike may show alike. Laid out with the layout marks
// of the name display (a summary holds names: "Name=pay.\u05e9.1.test" and
// "Name=pay.1.\u05e9.test" show apart). One pass over a text with no joiner, selector or tag (nearly every text),
// never slower than the name display; allocates the result. Not for per-packet paths.
BASEKIT_API std::wstring Utf8ProseToDisplay(std::string_view text);
// The same for prose that is wide already (read from a file).
BASEKIT_API std::wstring WideProseToDisplay(std::wstring_view text);
// A URL, which holds both: its host (between "://" and the path, without a user
// part or a port) by the name display, the rest by the prose display. A text with
// no "://" before its first "/" (a path as sent) is prose.
BASEKIT_API std::wstring Utf8UrlToDisplay(std::string_view url);
BASEKIT_API std::wstring WideUrlToDisplay(std::wstring_view url);
// The display text of the user's own text, a name kept after its check
// (probecore/include/EditableName.h: no hidden character but those that show in
// their neighbours, in NFC): as it was typed, with the layout marks above only,
// so that a copy pastes back as the same name ("CORP\pc-01" shows with one
// backslash). Among such texts two different ones show apart as above, with the
// same exceptions, but the wire's look-alike rules are not applied: the user's own
// look-alikes show alike ("my pc" and "my\u00a0pc", Cyrillic "\u0430pple" and
// "apple", "\u0455\u0441\u043e\u0440\u0435" and "scope"), as the user typed them.
// A text without a strong letter (no letter of either direction, no escape) is
// laid out as its editor lays it out, in a left-to-right line with Arabic digits
// and what stands between them in their own direction ("\u0663[\u0663\u0663" as
// in its Edit field), a left-to-right mark after it where it holds an Arabic digit;
// two such texts show alike where the editor lays them out alike ("(\u0661)\u0661"
// and "(\u0661(\u0661": a bracket between Arabic digits is drawn mirrored).
// A text holding a hidden character is no kept text and is shown as WideToDisplay
// shows it.
BASEKIT_API std::wstring UserTextToDisplay(std::wstring_view text);
// The first character of text that its display from the wire (WideToDisplay)
// writes out as an escape: a hidden character that shows in no neighbours, a
// character drawn as a space, a hyphen or nothing or as a separator (above), a mark of a text not in NFC, a
// character of a look-alike label (a script's or a numbering system's of a mixed
// one, or one drawn as ASCII); text.size() when every character shows as it is. What tells a name the
// wire marks from one a user could have typed and kept.
BASEKIT_API size_t FirstWireEscape(std::wstring_view text);
// A display text without its layout marks (both directions): what a copy or an
// export carries (the text as shown, which pastes back into an editor) and what a
// sort compares.
BASEKIT_API std::wstring WithoutLayoutMarks(std::wstring_view display);
