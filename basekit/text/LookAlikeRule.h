#pragma once

// The look-alike rule of the display of a text from the wire (basekit/text/DisplayText.h):
// which characters of a text are written out so that no name poses as another,
// and what the rule and the display writer ask of each character. Inside basekit
// only.
//
// A name is read by code point (a wide text holds one per character: no rule sees
// a surrogate half) and taken as it is drawn: each character by its confusable
// skeleton (UTS #39, ICU's data) both as written ("\u03f9" as "C") and as it folds
// under compatibility (NFKC: "\uff57" as "w"). Every character is judged,
// punctuation and symbols too:
// - one that folds to, is mapped by IDNA to (UTS #46, "\u3002") or skeletons to
//   ".", "/", ":" or "@" is written out wherever it stands, as a hidden one is
//   ("amazon\uff0ecom", "google.com\u2044evil", "bank\uff1a8080", "www\u2488com",
//   "http:\u2afdevil"), except:
//   - a letter or mark of a script in ICU's recommended set (the Devanagari
//     visarga "\u0903"), which a label of mixed scripts writes out, and so does
//     one of other scripts beside it (kLetterSeparator, below);
//   - one drawn so as two or more full stops and nothing else ("\u2026" as "...",
//     "\u2025"), which poses as no separator a name holds (no name holds ".."):
//     IDNA maps it away (below);
//   - a punctuation mark whose Script_Extensions name scripts (kScriptStop: the
//     ideographic full stop "\u3002" of Han, kana, Hangul, Bopomofo and Yi, the
//     Armenian "\u0589", the Hebrew "\u05c3", the Arabic percent and per mille
//     signs "\u066a", Syriac, Mongolian, Philippine, Lisu, Vai, Kharoshthi), which
//     shows where the nearest letter before it and the nearest after it (where
//     there is one, and one at least) are each of one of those scripts
//     ("\u6771\u4eac\u3002\u5927\u962a", "\u3053\u3093\u306b\u3061\u306f\u3002"), and is
//     written out beside a letter of any other ("google\u3002com",
//     "\u65e5\u672c\u3002com") or with no letter beside it ("192\u3002168");
//   - a decimal digit (general category Nd, kScriptStop: the Arabic-Indic zeros
//     "\u0660" and "\u06f0", drawn as "."), which shows where the character right
//     before it or right after it is a decimal digit of its own numbering system
//     (the same zero: "\u0662\u0660\u0662\u0664", "\u06f1\u06f4\u06f0\u06f0",
//     "\u0661\u0660.\u0665") and is then a digit of its label; it is written out
//     between letters ("\u0645\u062b\u0627\u0644\u0660\u0645\u0635\u0631", drawn as
//     "\u0645\u062b\u0627\u0644.\u0645\u0635\u0631"), beside ASCII letters or digits
//     ("a\u0660b", "1\u06602"), beside digits of another system only
//     ("\u0661\u06f0\u0661") or with a space between it and its system's digits.
//     Numbers of such digits alone show so: "\u0661\u0660\u0661" draws as "l.l";
// - one that IDNA maps to other characters than its case fold or disallows
//   (UTS #46, ICU's data: "\u2139" and "\u2170" to "i", "\uff41" to "a", "\u2122"
//   to "tm", "\u2026" to "...") is written out wherever it stands: no registered
//   name holds one, and a name holding one draws as the name it maps to
//   ("z\u00fcr\u2170ch.ch" as "z\u00fcrich.ch"). A capital maps to its case fold
//   and shows ("\u00c9", "\u0130");
// - a letter of a script in ICU's recommended set drawn as ".", "/", ":" or "@"
//   (kLetterSeparator: the katakana "\u30ce" and the ideograph "\u4e3f" as "/",
//   the Devanagari visarga "\u0903" as ":") is written out beside a letter of a
//   script its writers do not mix with it in one label, whatever ICU's restriction
//   level says (it lets Latin with Han and kana pass): "com\u30ceevil" would draw
//   as "com/evil". The scripts of Chinese, Japanese and Korean go together;
// - one whose skeleton is ASCII letters and digits is a letter of its label,
//   whatever its category ("\u2223" as "l", "\u237a" as "a", "\u00d7" as "x"); a
//   symbol or punctuation drawn otherwise ends the label;
// - a modifier letter or spacing mark drawn as no ASCII ("\u02bc", "\U0001d165"),
//   but a script's own vowel sign, stands beside the letters and is looked
//   through, as a nonspacing mark is; so is an emoji presentation selector.
// A label (a run of letters, marks, digits and format characters and of the
// characters above between any others) is written out where
// - its letters, digits and marks are of more scripts than ICU's highly
//   restrictive level allows: all but the script most of it is of
//   ("\u0430pple", "g\u0966\u0966gle");
// - its digits are of more than one numbering system: every digit but those of
//   the system most of them are of, at any count ("paypa\u0661",
//   "\u0645\u062b\u0627\u0644\u0661\u0662-5" with "5" written out);
// - every letter and digit of a part of it between escapes draws as ASCII letters,
//   digits and "-" (what stands beside them looked through) and one of them poses
//   as an ASCII character: all of it that is not ASCII. A whole-script look-alike
//   of another script ("\u0430\u0440\u0440\u04cf\u0435", Greek "\u03a4\u039f\u039a\u03a5\u039f",
//   fullwidth "\uff57\uff57\uff57") is written out so. A character poses unless it
//   is an ASCII letter with marks on it, a Latin letter of ICU's recommended set
//   (UTS #39 identifier status Allowed: "\u0131", "\u0153", "\u00e6", "\u00f8") or a
//   digit of a script in use (the Arabic-Indic "\u0661"); a dotless i or j with a
//   combining mark after it ("l\u0131\u0307nkedin", drawn as "linkedin") poses.
//   A letter whose skeleton holds a mark ("\u03af" as "i\u0301") draws as no ASCII
//   letter, so a word holding one is no ASCII-skeleton label ("\u0399\u03b1\u03bd\u03bf\u03c5\u03b1\u03c1\u03af\u03bf\u03c5").
// A label drawn as one of another script that is not ASCII shows as written (Lao
// "\u0e9e" as Thai "\u0e1e", Kannada "\u0c85" as Telugu "\u0c05", Greek "\u039c\u03ac\u03b9"
// as Latin "M\u00e1i"): ICU's skeletons draw most letters as Latin ones past ASCII
// ("\u0442" as "\u1d1b"), and even those of recommended characters alone draw 29
// of the month and day names and 205 of ICU's 51,614 names of languages and
// regions as words of another script, each an ordinary word of its own.
// No locale's data is read: a Latin letter outside the recommended set poses as
// the ASCII letter it draws as, in ordinary words too.
// What that leaves written out of ordinary words, by class:
// - whole-script look-alikes: the words of Cyrillic, Greek, Armenian, Hebrew and
//   Cherokee whose every letter draws as an ASCII one, which no rule can tell from
//   a spoof of the ASCII word they draw as: of the month and day names of the
//   system's locales the Russian "\u0412\u0441" ("Bc"), "\u0421\u0440", "\u0421\u0431",
//   Mongolian "\u0441\u0430\u0440" ("cap", of every month's name), Greek "\u03a4\u03c1\u03b9",
//   "\u0399\u03b1\u03bd", Armenian "\u0555\u0563\u057d", Hebrew "\u05d5'", Cherokee
//   "\u13da\u13c2" (62 of 5,561);
// - Latin letters outside ICU's recommended set, drawn as ASCII letters: Kabyle
//   "Me\u0263" ("Mey", 4 of the month and day names), Ewe "\u028b" ("u"), Dutch
//   "\u0133" ("ij"), Latin digraphs ("\u01c6", "\u01cc"), the click letters of
//   Khoisan languages ("\u01c0" as "l"): ICU holds them out of identifiers for
//   being confusable, and the ASCII letters they draw as stand beside them;
// - characters IDNA maps away, which no registered name holds: the Chechen and
//   Ingush palochka "\u04c0" (disallowed), Taiwanese "sa\u207f" (4); as prose
//   (DisplayText.h) every month and day name shows as spelled;
// - words that break a rule of every text: a Latin letter in a Cyrillic word
//   (Ossetian "\u00c6\u0440\u0442", 6), a no-break space or a non-joiner that joins
//   nothing (9), a text not in NFC (6).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "basekit/text/TextTables.h"

namespace textrules {

// What the display asks of a character, from ICU.
struct CharInfo {
    uint8_t direction;  // UCharDirection
    uint16_t flags;
    // UScriptCode of a letter, digit or mark that ties a label to a script, else kNoScript
    int16_t script;
};

constexpr int16_t kNoScript = -1;

enum CharFlag : uint16_t {
    kMirrored = 1,
    kHidden = 2,           // IsHiddenControl
    kComposes = 4,         // NFC_Quick_Check not Yes, or a combining class: a text holding it may not be NFC
    kLabelBreak = 8,       // ends a label: neither letter, mark, number, format character nor "-"
    kShowsInContext = 16,  // hidden, but may show in its neighbours (ShowsInContext)
    kDrawsBlank = 32,      // shown, not ASCII, and drawn as a space, a hyphen or nothing (SkeletonFlags)
    kDrawsAscii = 64,      // drawn as ASCII letters, digits or "-", or looked through beside them (SkeletonFlags)
    kPosesAscii = 128,     // kDrawsAscii, not ASCII, and stands for an ASCII character (SkeletonFlags)
    kDigit = 256,          // a decimal digit past ASCII, or one drawn as a digit: its numbering system is asked of a label
    kFolds = 512,          // a compatibility form: drawn as what it folds to under NFKC
    kDrawsSeparator = 1024,  // not ASCII, drawn as or mapped to ".", "/", ":" or "@" (SkeletonFlags)
    kDotless = 2048,       // a dotless i or j ("\u0131", "\u0237"): drawn as "i" or "j" under a mark above
    kMark = 4096,          // a combining mark (general category M)
    // kDrawsSeparator and shown in its context (LookAlikeCharacters): a punctuation
    // mark whose Script_Extensions name scripts ("\u3002", "\u0589") among letters of
    // those scripts, a decimal digit ("\u0660") beside a digit of its numbering system
    kScriptStop = 8192,
    // Mapped by IDNA (UTS #46, ICU's data) to other characters than its case fold
    // ("\u2139" to "i", "\u2170" to "i", "\uff41" to "a"), or disallowed by it: no
    // registered name holds one (SkeletonFlags)
    kMapsAway = 16384,
    // A letter of a script in ICU's recommended set drawn as ".", "/", ":" or "@"
    // ("\u30ce", "\u4e3f" as "/"): written out beside a letter of a script its
    // writers do not mix with it (LookAlikeCharacters)
    kLetterSeparator = 32768,
};

// The characters written out wherever they stand, as the hidden ones are.
constexpr uint16_t kWrittenOut = kDrawsBlank | kDrawsSeparator | kMapsAway;

// What ICU said of each character, asked at its first use and kept: packed into
// one word each, 0 until known. Nothing is asked before a text needs it, so a run
// that shows only ASCII asks nothing.
constexpr uint32_t kKnown = 1u << 31;

extern LazyTable<uint32_t> g_charInfo;

// A word: the direction in bits 0-4, the flags in 5-20, the script plus one (0 for
// kNoScript) in 21-29, kKnown.
inline CharInfo Unpack(uint32_t known) {
    return {static_cast<uint8_t>(known & 0x1F), static_cast<uint16_t>(known >> 5),
            static_cast<int16_t>(static_cast<int>((known >> 21) & 0x1FF) - 1)};
}

CharInfo InfoOfSlow(char32_t c);

inline CharInfo InfoOf(char32_t c) {
    if (c < g_charInfo.kFirstPlane) {
        const uint32_t known = g_charInfo.InFirstPlane(c).load(std::memory_order_relaxed);
        if ((known & kKnown) != 0) {
            return Unpack(known);
        }
    }
    return InfoOfSlow(c);
}

// The zero of the numbering system of a decimal digit, or of one that folds to a
// digit ("\u00b2" as "2"): "0", "\u0660", "\u06f0" ...
char32_t DigitZero(char32_t c);

// The label being read from the wire: the script of its letters, digits and marks,
// the numbering system of its digits, and whether it draws as an ASCII label while
// one of its characters poses as an ASCII one.
struct LabelState {
    int16_t script = kNoScript;
    char32_t zero = 0;           // of its digits' numbering system, 0 before a digit
    uint16_t all = kDrawsAscii;  // the flags every character of the label has
    uint16_t any = 0;            // the flags one of them has
    uint32_t taken = 0;          // its characters past ASCII
    uint16_t last = 0;           // the flags of the last of them, 0 after an ASCII one

    // A digit of the numbering system of zero: false when the label mixes two.
    bool Digit(char32_t digitZero) {
        if (zero != digitZero && zero != 0) {
            return false;
        }
        zero = digitZero;
        return true;
    }

    // The label ends: false when it must be written apart (LookAlikeCharacters).
    bool End() {
        const bool lookAlike = (all & kDrawsAscii) != 0 && (any & kPosesAscii) != 0;
        *this = LabelState();
        return !lookAlike;
    }
    // A character of the label: false when it brings a second script.
    bool Take(const CharInfo& info) {
        if (info.script != script && info.script != kNoScript) {
            if (script != kNoScript) {
                return false;
            }
            script = info.script;
        }
        all &= info.flags;
        any |= info.flags;
        if ((last & kDotless) != 0 && (info.flags & kMark) != 0) {
            any |= kPosesAscii;  // "\u0131\u0307" drawn as "i"
        }
        last = info.flags;
        ++taken;
        return true;
    }
    // Long enough to be written apart already, as far as it goes: a long look-alike
    // label goes to WriteEach without being written here first.
    bool LongLookAlike() const {
        constexpr uint32_t kLongLabel = 32;
        return taken > kLongLabel && (all & kDrawsAscii) != 0 && (any & kPosesAscii) != 0;
    }
};

// The characters of a text from the wire that are written as escapes (true), each
// decided on the text as shown, where an escaped character is the ASCII of its
// escape and so ends a label and joins nothing:
// 1. every hidden character that cannot show in its neighbours, every ill-formed
//    byte, every space other than U+0020, every kWrittenOut character but
//    kMapsAway ones (a kScriptStop one but in its context: a punctuation mark among letters of its
//    scripts, a digit right beside a digit of its numbering system, which is then
//    a digit of its label) and, in a text not in NFC, every
//    character that composes or is reordered by it (its combining marks);
// 2. in each label (a run of letters, marks and digits between characters that
//    are no part of one, hidden ones and those of 1. included) of letters of
//    several scripts that the spoof check calls suspicious, the letters of the
//    scripts other than the one most of its letters are of (the first of equals);
//    of digits of several numbering systems, the digits of all but the one most
//    of them are of;
// 3. in each part of a label between those, when every character is kDrawsAscii
//    and one of them poses as an ASCII character (kPosesAscii, or a dotless i or
//    j under a mark): every character that is not ASCII; in a label holding a
//    kLetterSeparator letter and a letter of a script apart from its own
//    (ScriptsApart), that letter;
// 4. every kMapsAway character (a letter of its label through 2. and 3.);
// 5. each joiner, selector and tag that does not show in its neighbours as they
//    are shown: selectors and tags first, then the joiners that look through them.
// infos: InfoOf each character, read here unless known already.
std::vector<uint8_t> LookAlikeCharacters(std::wstring_view text, const std::vector<uint8_t>* rawBytes,
                                         std::vector<CharInfo>& infos, bool known = false);

// The characters of prose from the wire that are written as escapes (true): 1. of
// LookAlikeCharacters but its spaces and kWrittenOut ones (every hidden character
// that cannot show in its neighbours, every ill-formed byte), and 5. infos: InfoOf
// each character.
std::vector<uint8_t> HiddenCharacters(std::wstring_view text, const std::vector<uint8_t>* rawBytes,
                                      const std::vector<CharInfo>& infos);

// Step 5. of LookAlikeCharacters over escaped, which holds what is written out so far.
void EscapeOutOfContext(std::wstring_view text, const std::vector<CharInfo>& infos, std::vector<uint8_t>& escaped);

}  // namespace textrules
