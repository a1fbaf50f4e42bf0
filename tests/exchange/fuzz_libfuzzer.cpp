// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer entry for the exchange fuzz body (built with clang and -DKT_FUZZ=ON).
#include "exchangefuzz.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!runExchangeFuzz(data, size))
        std::abort();
    return 0;
}
