#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace crosscheck {

// Values that exercise an encoding: zero, small and large magnitudes, the
// extremes of each type, negative zero, infinities and NaN, texts with
// multi-byte characters. Or, for measuring, values as the game sends them:
// ids, counts and times of a few bytes, plain numbers, short names. The same
// seed gives the same values.
class RandomValues {
public:
    enum class Spread { Edges, Typical };

    explicit RandomValues(uint64_t seed, Spread spread = Spread::Edges) : engine_(seed), spread_(spread) {}

    bool Chance(double probability);
    int Between(int low, int high);

    int32_t Int32();
    int64_t Int64();
    uint32_t UInt32();
    uint64_t UInt64();
    float Float();
    double Double();
    // Valid UTF-8, empty now and then.
    std::string Text();
    std::vector<uint8_t> Bytes();

private:
    template <class T>
    T Integer();

    std::mt19937_64 engine_;
    Spread spread_;
};

}  // namespace crosscheck
