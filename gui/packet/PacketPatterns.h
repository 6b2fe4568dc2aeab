#pragma once

// Text rules of the packet find: the validator expressions and the bytes a find
// looks for. No windows.

#include <wx/string.h>

#include <string>

#include "gui/base/EditorHelpers.h"
#include "gui/packet/PacketFindOptions.h"

// The bytes to search for: hex kind reads the pairs at character offsets 0, 3,
// 6, ... up to the first pair that is not a number; string kind the pattern's
// bytes, converted to EBCDIC when that encoding is chosen.
std::string FindPatternBytes(const PacketFindOptions& options);
