#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The definitions of one kind by id. Iteration visits them in the order
// their ids were first stored; a record stored again under an id takes the
// old one's place in that order. Nothing is ever removed.
template <class Record>
class RecordStore {
public:
    class Iterator {
    public:
        using Inner = typename std::vector<std::unique_ptr<Record>>::const_iterator;
        explicit Iterator(Inner at) : at_(at) {}
        const Record& operator*() const { return **at_; }
        const Record* operator->() const { return at_->get(); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Inner at_;
    };

    // The record under `id`, or none.
    const Record* Find(std::int32_t id) const {
        const auto found = index_.find(id);
        return found == index_.end() ? nullptr : records_[found->second].get();
    }

    void Store(std::int32_t id, std::unique_ptr<Record> record) {
        const auto [found, added] = index_.try_emplace(id, records_.size());
        if (added) {
            records_.push_back(std::move(record));
        } else {
            records_[found->second] = std::move(record);
        }
    }

    std::size_t size() const { return records_.size(); }
    Iterator begin() const { return Iterator(records_.begin()); }
    Iterator end() const { return Iterator(records_.end()); }

private:
    std::vector<std::unique_ptr<Record>> records_;
    std::unordered_map<std::int32_t, std::size_t> index_;
};
