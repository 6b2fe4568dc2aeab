/*
 * Corrects event numbers read from a file in place: a severity failing its test is logged and
 * becomes 1, an action kind is held between two bounds.
 */
#include "probecore/config/EventArchive.h"

namespace EventArchive {

void CheckSeverity(const std::string& path, const char* name, uint32_t& severity) {
    if (!IsSeverityFlag(severity)) {
        ConfigArchive::LogClamped(path, name, severity, 1);
        severity = 1;
    }
}

void CheckActionKind(const std::string& path, const char* name, ActionKind& kind) {
    ConfigArchive::Clamp(path, name, kind, ACTION_KIND_GLOBAL, ACTION_KIND_OWN);
}

}  // namespace EventArchive
