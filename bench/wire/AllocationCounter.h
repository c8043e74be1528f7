#pragma once

#include <cstddef>

// Heap allocations made since the program started, through operator new or
// the C allocation functions alike.
long AllocationCount();

// The heap bytes allocated while byte counting is on: the
// bytes still live and the most there have been since counting began.
// Counting bytes costs time, so timed loops run without it.
void StartCounting();
void StopCounting();
std::size_t LiveBytes();
std::size_t PeakBytes();
