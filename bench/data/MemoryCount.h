#pragma once

#include <cstddef>

// Counts the bytes allocated through operator new while counting is on: the
// bytes still live and the most there have been since counting began.
// Counting costs time, so timed loops run without it.
void StartCounting();
void StopCounting();
std::size_t LiveBytes();
std::size_t PeakBytes();
