#pragma once

#include <cstdint>

class AppObjCustom;

// An application recognised by content, with the number of a flow's packets its
// filter may examine. The application manager keeps one per such application;
// pending flows copy the list and count down.
struct SmellCandidate {
    AppObjCustom* app;  // not owned
    uint32_t count;
};
