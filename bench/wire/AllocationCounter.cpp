#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

// Replaces the C allocation functions of the benchmark program (glibc lets a
// program interpose them and keeps its own under the __libc_ names), so that
// the counts see every allocation: operator new, and also the C libraries
// (expat, zlib, OpenSSL) that call malloc directly. operator new is replaced
// too, only so that it reaches the heap through the counted malloc. In a
// file of their own, so that the compiler never inlines them into code it
// would then take for a mismatched new and free.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

// One count per stripe, each on a cache line of its own, picked by the
// thread: one shared count would make threads that allocate at once wait on
// each other, and time the counter instead of the code. (A thread's stripe
// comes from the place of a variable of its own, which, trivially made,
// needs no allocation.)
struct alignas(64) Stripe {
    std::atomic<long> count{0};
};
Stripe allocationStripes[64];
thread_local char threadMark;

void CountAllocation() {
    const auto place = reinterpret_cast<std::uintptr_t>(&threadMark);
    allocationStripes[(place >> 12 ^ place >> 6) % std::size(allocationStripes)].count.fetch_add(1, std::memory_order_relaxed);
}
std::atomic<bool> countingBytes{false};
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

bool CountingBytes() { return countingBytes.load(std::memory_order_relaxed); }

void AddLive(std::size_t size) {
    const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t highest = peak.load(std::memory_order_relaxed);
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
}

// A block allocated before counting began may be freed while it is on;
// the live figure never goes below zero for it.
void RemoveLive(std::size_t size) {
    std::size_t current = live.load(std::memory_order_relaxed);
    while (!live.compare_exchange_weak(current, current > size ? current - size : 0, std::memory_order_relaxed)) {
    }
}

void* Counted(void* memory) {
    if (memory) {
        CountAllocation();
        if (CountingBytes()) AddLive(malloc_usable_size(memory));
    }
    return memory;
}

void Uncount(void* memory) {
    if (memory && CountingBytes()) RemoveLive(malloc_usable_size(memory));
}

}  // namespace

long AllocationCount() {
    long total = 0;
    for (const Stripe& stripe : allocationStripes) total += stripe.count.load(std::memory_order_relaxed);
    return total;
}

void StartCounting() {
    live.store(0, std::memory_order_relaxed);
    peak.store(0, std::memory_order_relaxed);
    countingBytes.store(true, std::memory_order_relaxed);
}

void StopCounting() { countingBytes.store(false, std::memory_order_relaxed); }
std::size_t LiveBytes() { return live.load(std::memory_order_relaxed); }
std::size_t PeakBytes() { return peak.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }

void free(void* memory) {
    Uncount(memory);
    __libc_free(memory);
}

// A resize counts as one allocation of the new block.
void* realloc(void* memory, std::size_t size) {
    if (!memory) return malloc(size);
    if (size == 0) {
        free(memory);
        return nullptr;
    }
    const std::size_t before = CountingBytes() ? malloc_usable_size(memory) : 0;
    void* moved = __libc_realloc(memory, size);
    if (moved) {
        CountAllocation();
        if (CountingBytes()) {
            RemoveLive(before);
            AddLive(malloc_usable_size(moved));
        }
    }
    return moved;
}

void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* memory = memalign(alignment, size);
    if (!memory) return ENOMEM;
    *out = memory;
    return 0;
}

}  // extern "C"

void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
