// libFuzzer entry for the Tazu_68 receive machine (every model).
#include "receiver_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::fuzz::CheckReceiver(velmora::fuzz::Machine::Tazu68, data, size);
    return 0;
}
