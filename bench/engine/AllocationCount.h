#pragma once

#include <cstddef>

// How many times the process has allocated with operator new so far; the
// benchmark binary replaces the global operator new to count.
std::size_t AllocationCount();
