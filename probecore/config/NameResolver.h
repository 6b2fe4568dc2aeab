#pragma once

// The resolver is exported whole; the configuration code reaches it here too.
#include "probecore/include/NameResolver.h"
