// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded random driver for the exchange fuzz body: always built and run as a test, so the
// invariants are checked without a fuzzing compiler. KT_FUZZ_SEED and KT_FUZZ_RUNS override.
#include "exchangefuzz.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>

int main()
{
    const char *seedText = std::getenv("KT_FUZZ_SEED");
    const char *runsText = std::getenv("KT_FUZZ_RUNS");
    const quint32 seed = seedText ? quint32(std::strtoul(seedText, nullptr, 10)) : 20240601u;
    const int runs = runsText ? std::atoi(runsText) : 20000;
    QRandomGenerator rng(seed);

    for (int run = 0; run < runs; ++run) {
        QByteArray input(int(rng.bounded(1, 400)), Qt::Uninitialized);
        for (char &c : input) {
            // Mostly tokens (codes, CR, LF, BS, echoes, boundaries, switches, nesting), some raw bytes.
            const quint32 pick = rng.bounded(100);
            c = char(pick < 75 ? rng.bounded(0, 0x28) : rng.bounded(256));
        }
        if (!runExchangeFuzz(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()))) {
            std::fprintf(stderr, "seed %u run %d failed; input %s\n", seed, run, input.toHex().constData());
            return 1;
        }
    }
    std::printf("%d runs passed (seed %u)\n", runs, seed);
    return 0;
}
