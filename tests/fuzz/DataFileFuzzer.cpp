// libFuzzer entry of the DataFile target (see DataFileFuzzTargets.h).
#include "tests/fuzz/DataFileFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DataFileTarget(data, size);
    return 0;
}
