#pragma once

#include <stdexcept>
#include <string>

// A data file or one of its values that cannot be read as the game data
// expects. Raised while the data files are read and caught where a load
// decides what a bad value costs: one field, one record or the whole file.
class DataFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
