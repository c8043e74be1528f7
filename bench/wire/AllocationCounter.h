#pragma once

#include <cstddef>

// Heap allocations made through operator new since the program started.
long AllocationCount();

// The bytes allocated through operator new while byte counting is on: the
// bytes still live and the most there have been since counting began.
// Counting bytes costs time, so timed loops run without it.
void StartCounting();
void StopCounting();
std::size_t LiveBytes();
std::size_t PeakBytes();
