/*
 * Holds the single process-wide root pointer that Install replaces and Get returns.
 */
#include "gui/base/RootAccess.h"

namespace {

RootAccess* g_root = nullptr;

}  // namespace

RootAccess* RootAccess::Get() {
    return g_root;
}

void RootAccess::Install(RootAccess* root) {
    g_root = root;
}
