#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "probecore/include/ProbeCoreExport.h"

// How deep the elements of a file the program reads may nest. An XML tree is built
// and freed one call deeper per level, so a file nested a hundred thousand deep
// overflowed the stack before any check of its contents could run. The program's own
// files nest a dozen levels, a filter's rule tree three more per rule: the deepest
// rule tree the archive takes (OwnedPointers::kMaxNesting lists) stays within this.
constexpr unsigned kMaxXmlNesting = 256;

// What is wrong with the XML of a file, as a check or a parse of it found.
struct XmlFault {
    enum Kind {
        none,
        nested,          // an element deeper than the limit
        internalSubset,  // a document type with an internal subset: no file of the program has one,
                         // and its entities could make of a small file a tree of any size
        malformed,       // the parser failed, or (GuardSettingsXml) the file holds what
                         // the settings archives cannot be given
    };
    Kind kind = none;
    size_t line = 0;   // from 1, each of LF, CR LF and a lone CR ending one, as XML counts
    std::string what;  // for the log and the user: "elements nested more than 256 deep"
};

// Called at the start of each element: its depth (the root's is 1) and its attributes,
// name then value, ending in null, as UTF-8.
using XmlElementStart = std::function<void(unsigned depth, const char** attributes)>;

// Parses xml with expat in one call over the whole buffer: fed in pieces, expat rescans
// an unfinished token at each piece, and one long token took minutes. Stops at the first
// element deeper than maxDepth (onStart never sees it) and at a document type with an
// internal subset. encoding: the one to read xml in, whatever it declares; null reads
// the document's own (UTF-8 or UTF-16 as it says, an 8-bit one the system converts).
// Any thread; onStart runs on the caller's.
PROBECORE_API XmlFault ParseXmlElements(std::string_view xml, const XmlElementStart& onStart,
                                        unsigned maxDepth = kMaxXmlNesting, const char* encoding = nullptr);
