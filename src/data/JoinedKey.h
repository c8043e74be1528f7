#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Pieces of a record key joined into one ("Damage" + "List"), on the stack
// for the keys of real records and on the heap past that: the loaders look
// up such keys several times for every record.
class JoinedKey {
public:
    JoinedKey(std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces) size_ += piece.size();
        char* out = size_ <= sizeof(buffer_) ? buffer_ : (long_.resize(size_), long_.data());
        for (std::string_view piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
    }
    JoinedKey(const JoinedKey&) = delete;
    JoinedKey& operator=(const JoinedKey&) = delete;

    std::string_view view() const { return size_ <= sizeof(buffer_) ? std::string_view(buffer_, size_) : long_; }

private:
    char buffer_[64];
    std::size_t size_ = 0;
    std::string long_;
};
