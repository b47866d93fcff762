/*
 * Implements GrowBuffer on malloc-style storage. Reserve is the only place realloc runs, and
 * Resize and Append decide how much to ask it for. Moves hand the block over and leave the source
 * empty. Every path that fails returns before data_, size_ or capacity_ change, so a caller can
 * keep using the buffer after a false result.
 */
#include "framework/core/GrowBuffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace vexil {

GrowBuffer::~GrowBuffer() {
    std::free(data_);
}

GrowBuffer::GrowBuffer(GrowBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

GrowBuffer& GrowBuffer::operator=(GrowBuffer&& other) noexcept {
    // The self-check is needed because x = std::move(x) would otherwise free the block and then
    // take back the dangling pointer.
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

bool GrowBuffer::Reserve(std::size_t capacity) {
    void* p = std::realloc(data_, capacity);
    if (!p) return false;
    data_ = static_cast<unsigned char*>(p);
    capacity_ = capacity;
    return true;
}

bool GrowBuffer::Resize(std::size_t bytes, bool allowShrink) {
    if (bytes > capacity_) {
        // Growth reserves one granule beyond the request: from capacity 0, Resize(100) reserves
        // 4196 bytes.
        if (bytes > std::numeric_limits<std::size_t>::max() - kGranularity) return false;
        if (!Reserve(bytes + kGranularity)) return false;
    } else if (allowShrink && bytes + 4 * kGranularity < capacity_) {
        // Shrinking happens only when more than four granules (16384 bytes) would be freed. At
        // capacity 20000, a request of 3000 reallocs down to 3000, while a request of 0 frees the
        // block.
        if (bytes == 0) {
            std::free(data_);
            data_ = nullptr;
            capacity_ = 0;
        } else {
            // A failed shrink keeps the larger block, which is still valid.
            Reserve(bytes);
        }
    }
    size_ = bytes;
    return true;
}

bool GrowBuffer::Append(const void* bytes, std::size_t n) {
    if (n == 0) return true;
    if (!bytes || n > std::numeric_limits<std::size_t>::max() - size_) return false;
    const std::size_t need = size_ + n;
    if (need > capacity_) {
        if (need > std::numeric_limits<std::size_t>::max() - kGranularity) return false;
        // With capacity 10000 and need 10100, the candidate 14196 is beaten by doubling to 20000.
        // With capacity 4096 and need 4200, the result stays 8296 because 8192 is smaller.
        std::size_t capacity = need + kGranularity;
        // Doubling where it does not overflow; otherwise just what is needed.
        if (capacity_ <= std::numeric_limits<std::size_t>::max() / 2 && 2 * capacity_ > capacity)
            capacity = 2 * capacity_;
        if (!Reserve(capacity)) return false;
    }
    std::memcpy(data_ + size_, bytes, n);
    size_ = need;
    return true;
}

void GrowBuffer::Release() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

}  // namespace vexil
