// libFuzzer entry for the Modbus receive machine (Modbus03 and Modbus04, every model).
#include "receiver_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmora::fuzz::CheckReceiver(velmora::fuzz::Machine::Modbus, data, size);
    return 0;
}
