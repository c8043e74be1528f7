#include "AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Replaces the global allocation functions of the benchmark program so that
// it can report how often, and with how many bytes, it reaches the heap. In a
// file of their own, so that the compiler never inlines them into code it
// would then take for a mismatched new and free.
namespace {

std::atomic<long> allocations{0};
std::atomic<bool> countingBytes{false};
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void CountBytes(void* memory) {
    const std::size_t size = malloc_usable_size(memory);
    const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t highest = peak.load(std::memory_order_relaxed);
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
}

void Release(void* memory) {
    if (memory && countingBytes.load(std::memory_order_relaxed)) {
        live.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
    }
    std::free(memory);
}

}  // namespace

long AllocationCount() { return allocations.load(std::memory_order_relaxed); }

void StartCounting() {
    live.store(0, std::memory_order_relaxed);
    peak.store(0, std::memory_order_relaxed);
    countingBytes.store(true, std::memory_order_relaxed);
}

void StopCounting() { countingBytes.store(false, std::memory_order_relaxed); }
std::size_t LiveBytes() { return live.load(std::memory_order_relaxed); }
std::size_t PeakBytes() { return peak.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        if (countingBytes.load(std::memory_order_relaxed)) {
            CountBytes(memory);
        }
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }
