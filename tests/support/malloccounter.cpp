// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/malloccounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Puts malloc, calloc and realloc of its own before glibc's for the whole executable: each call
// adds one to a per-thread tally while that thread's nesting depth is above zero, then goes on to
// the C library's allocator. A MallocCounter raises the depth for its lifetime and reads the tally
// relative to its start.
#define KT_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KT_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef KT_COUNT_ALLOCATIONS
#define KT_COUNT_ALLOCATIONS 1
#endif

namespace {
// Plain thread-local values of the executable itself: reading them allocates nothing.
thread_local int t_counting = 0;
thread_local long long t_allocations = 0;
}   // namespace

#if KT_COUNT_ALLOCATIONS
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *pointer, std::size_t size);

void *malloc(std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    return __libc_malloc(size);
}

void *calloc(std::size_t count, std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, std::size_t size)
{
    if (t_counting)
        ++t_allocations;
    return __libc_realloc(pointer, size);
}
}
#endif

// The tally is never reset, so nested counters work: one made when it stands at 5 reads 3 once it
// reaches 8.
MallocCounter::MallocCounter() : m_start(t_allocations)
{
    ++t_counting;
}

MallocCounter::~MallocCounter()
{
    --t_counting;
}

long long MallocCounter::count() const
{
    return t_allocations - m_start;
}

bool MallocCounter::available()
{
    return KT_COUNT_ALLOCATIONS != 0;
}
