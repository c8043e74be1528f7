/*
 * Keeps emptied byte vectors in one mutex-guarded stack, so the buffer returned last is handed out
 * first, with its capacity intact.
 */
#include "net/BufferPool.h"

#include <mutex>

namespace net {

namespace {

struct Pool {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> buffers;
};

Pool& SharedPool() {
    static Pool pool;
    return pool;
}

}  // namespace

std::vector<std::uint8_t> BufferPool::PopBuffer() {
    Pool& pool = SharedPool();
    std::lock_guard lock(pool.mutex);
    if (pool.buffers.empty()) return {};
    std::vector<std::uint8_t> buffer = std::move(pool.buffers.back());
    pool.buffers.pop_back();
    return buffer;
}

void BufferPool::ReturnBuffer(std::vector<std::uint8_t>&& buffer) {
    if (buffer.capacity() >= kBlockSize) {
        // clear() would keep the allocation, so swapping with an empty temporary frees it, before
        // the lock is taken: a capacity of 131,072 is freed here, 131,071 is pooled.
        std::vector<std::uint8_t>().swap(buffer);
        return;
    }
    buffer.clear();
    Pool& pool = SharedPool();
    std::lock_guard lock(pool.mutex);
    pool.buffers.push_back(std::move(buffer));
}

std::size_t BufferPool::PooledCount() {
    Pool& pool = SharedPool();
    std::lock_guard lock(pool.mutex);
    return pool.buffers.size();
}

}  // namespace net
