// libFuzzer entry of the NameTable target (see NameTableFuzzTargets.h).
#include "tests/fuzz/NameTableFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::NameTableTarget(data, size);
    return 0;
}
