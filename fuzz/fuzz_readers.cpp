// libFuzzer entry: see reader_table.h for what one input is.
#include "reader_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    lv::fuzz::runOne(data, size);
    return 0;
}
