#include "probecore/config/ConfigArchive.h"

#include "basekit/VaeLogger.h"

void ConfigArchive::LogReadFailure(const std::string& path, const char* what) {
    VaeLogger::AddLine("Failed to read config file:");
    VaeLogger::AddLineV("file=%s, err:%s", path.c_str(), what);
}

void ConfigArchive::LogWriteFailure(const std::string& path, const char* what) {
    VaeLogger::AddLine("Failed to write config file:");
    VaeLogger::AddLineV("file=%s, err=%s", path.c_str(), what);
}

void ConfigArchive::LogOpenFailure(const std::string& path, const std::string& why) {
    VaeLogger::AddLineV("Failed to open config file: %s", path.c_str());
    VaeLogger::AddLineV("file=%s, err=%s", path.c_str(), why.c_str());
}

void ConfigArchive::LogClamped(const std::string& path, const char* name, long long value,
                               long long clamped) {
    VaeLogger::AddLineV("Config file %s: %s = %lld is out of range, %lld used", path.c_str(), name, value,
                        clamped);
}
