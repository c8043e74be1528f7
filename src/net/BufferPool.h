#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace net {

// Reassembly buffers shared by every connection and thread. Steady traffic
// takes a buffer and gives one back, so it allocates nothing; a buffer that
// has grown to a block or more (after a large frame) is released instead of
// kept, so one big frame does not pin its memory for the rest of the process.
class BufferPool {
public:
    static constexpr std::size_t kBlockSize = 131'072;

    static std::vector<std::uint8_t> PopBuffer();
    static void ReturnBuffer(std::vector<std::uint8_t>&& buffer);
    static std::size_t PooledCount();
};

}  // namespace net
