// The libFuzzer target of the board reader: every input must keep the
// properties of BoardInputCheck.h. Built and run by scripts/fuzz-boards.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/BoardInputCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    board_fuzz::CheckInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
