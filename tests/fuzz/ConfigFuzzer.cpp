// libFuzzer entry of the Config target (see ConfigFuzzTargets.h).
#include "tests/fuzz/ConfigFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ConfigTarget(data, size);
    return 0;
}
