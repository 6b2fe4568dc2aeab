#pragma once

#include <cstddef>
#include <string_view>

#include "probecore/config/XmlReader.h"
#include "probecore/include/ProbeCoreExport.h"

// The longest element or attribute name, in characters, a settings or exchange file may
// hold; the program's own are under 40. The library's archive compared the name closing
// an element by indexing the name it expected with the length of the one in the file,
// reading as far past it as that name was long (ConfigInputArchive closes elements
// itself now); nothing here needs a longer name.
constexpr size_t kMaxXmlNameCharacters = 128;

// The most attributes a start tag of a settings or exchange file may hold; the
// archive's own elements carry at most five.
constexpr size_t kMaxXmlAttributes = 16;

// The longest text (the characters between two tags) or attribute value, in
// characters, a settings or exchange file may hold: the longest any field holds is a
// pattern of a filter's rule in hexadecimal, three characters a byte, of a frame of
// 65,536 bytes (names and comments hold at most 200, paths 4,096 bytes). The archive
// copies a text many times over before a component can refuse it: a 16-million-
// character filter name cost thirty times the parse of its file.
constexpr size_t kMaxXmlTextCharacters = 3 * 65536;

// The guard in front of the settings archives, which trust what they read: one pass of
// the program's XML reader (XmlReader) over the whole buffer, reading it as UTF-8 (as
// the archives are read), finds the first of
// - bytes that are not UTF-8, or a NUL (a file in UTF-16 or UTF-32, with or without its
//   byte order mark), found before the parse;
// - an encoding declared other than UTF-8;
// - a document type with an internal subset;
// - an element deeper than maxDepth;
// - an element or attribute name longer than kMaxXmlNameCharacters, in a start or an end tag;
// - a start tag with more than kMaxXmlAttributes attributes, a text or an attribute
//   value longer than kMaxXmlTextCharacters, each found where the parser hands it over;
// - a class_name attribute that is not ASCII;
// - anything else expat finds malformed, except the controls (and U+FFFE, U+FFFF) that
//   the program's writer put into a file as they were before it wrote XML 1.0 only
//   (ConfigOutputFile): the parser sees spaces there.
// kind none when xml holds none of these; otherwise what names the fault for the user
// ("an element name longer than 128 characters") and line where it is, from 1.
// watcher, when given, reads the file in the same pass (SettingsXmlWatcher); progress,
// when given, hears how far the pass is, and when it says stop the kind is cancelled.
// Pure and wx-free; any thread.
class SettingsXmlWatcher;
PROBECORE_API XmlFault GuardSettingsXml(std::string_view xml, unsigned maxDepth = kMaxXmlNesting,
                                        SettingsXmlWatcher* watcher = nullptr, ProgressCallback progress = nullptr,
                                        void* context = nullptr);

// A reader of one settings kind that reads the file as its component wrote it in the
// guard's own pass, so that the archive need not read it again. It is shown the bytes
// first, and only when they hold no character the guard made a space; then each
// element the guard let through, with its depth (the root's is 1) and its start tag as
// the file spells it, and the pieces of each text, until the guard stops. Whether the
// file spells a piece as it is (a reference spells one character) it asks of the
// Spelling beside the piece, only where that matters: asking costs a call into the
// parser, and a name of references comes in a piece for each. What it read counts only
// when the guard found nothing.
class PROBECORE_API SettingsXmlWatcher {
public:
    virtual ~SettingsXmlWatcher() = default;
    virtual void Begin(std::string_view xml) = 0;
    virtual void OnStart(unsigned depth, const char* name, const char** attributes, std::string_view tag) = 0;
    virtual void OnEnd(unsigned depth) = 0;
    class Spelling {
    public:
        virtual bool AsSpelled(std::string_view text) const = 0;

    protected:
        ~Spelling() = default;
    };
    virtual void OnText(std::string_view text, const Spelling& spelling) = 0;
};
