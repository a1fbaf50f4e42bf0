// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// Feeds arbitrary input to line assembly (FilterLine and the pending text) and to both
// exchanges, on one EchoState, with small in-memory tables. The input is read as a stream of
// tokens: request codes, CR, LF, BS, "echo the last reply", a chunk boundary, a switch of
// exchange, a chunk that arrives during the next yield (handled after its reply), and raw bytes.
//
// Returns false (after printing what was wrong) when an invariant broke: expectedEcho holds a
// CR, or a write is not a reply ("$" ... CR) or an acknowledgement ("$OK" CR [marker], "$NOK" CR).
bool runExchangeFuzz(const uint8_t *data, size_t size);
