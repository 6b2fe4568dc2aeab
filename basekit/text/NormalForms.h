#pragma once

#include <string>
#include <string_view>

#include "basekit/BaseKitExport.h"

// Unicode normalisation form C of text; a text holding a value that is no code
// point is returned as it is.
BASEKIT_API std::wstring ToNfc(std::wstring_view text);
BASEKIT_API bool IsNfc(std::wstring_view text);
