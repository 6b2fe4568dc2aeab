#pragma once

#include <cstddef>
#include <string_view>

#include "probecore/config/XmlNesting.h"
#include "probecore/include/ProbeCoreExport.h"

// The longest element or attribute name, in characters, a settings or exchange file may
// hold; the program's own are under 40. The library's archive compared the name closing
// an element by indexing the name it expected with the length of the one in the file,
// reading as far past it as that name was long (ConfigInputArchive closes elements
// itself now); nothing here needs a longer name.
constexpr size_t kMaxXmlNameCharacters = 128;

// The guard in front of the settings archives, which trust what they read: one pass of
// expat over the whole buffer, reading it as UTF-8 (as the archives are read), finds the
// first of
// - bytes that are not UTF-8, or a NUL (a file in UTF-16 or UTF-32, with or without its
//   byte order mark), found before the parse;
// - an encoding declared other than UTF-8;
// - a document type with an internal subset;
// - an element deeper than maxDepth;
// - an element or attribute name longer than kMaxXmlNameCharacters, in a start or an end tag;
// - a class_name attribute that is not ASCII;
// - anything else expat finds malformed, except the controls (and U+FFFE, U+FFFF) that
//   the program's writer puts into a file as they are: the parser sees spaces there.
// kind none when xml holds none of these; otherwise what names the fault for the user
// ("an element name longer than 128 characters") and line where it is, from 1. Pure
// and wx-free; any thread.
PROBECORE_API XmlFault GuardSettingsXml(std::string_view xml, unsigned maxDepth = kMaxXmlNesting);
