// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counts the heap allocations (malloc, calloc, realloc, and so every operator new) that the
// calling thread makes while a MallocCounter is alive on it. Linking this replaces the C
// library's allocation entry points of the whole executable with counting ones; allocations of
// other threads are not counted. Under AddressSanitizer the sanitizer owns them: available() is
// false and nothing is counted.
class MallocCounter
{
public:
    MallocCounter();
    ~MallocCounter();
    MallocCounter(const MallocCounter &) = delete;
    MallocCounter &operator=(const MallocCounter &) = delete;

    // Allocations made on this thread since the counter was made.
    long long count() const;
    static bool available();

private:
    long long m_start = 0;
};
