#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"
#include "data/DataFormatError.h"
#include "data/InvariantParse.h"
#include "data/SmartXmlNodeExtensions.h"
#include "data/TXMLElement.h"
#include "engine/Log.h"

// How the levelled tables read and extrapolate their values.
template <class T>
struct ConditionValueTraits;

template <>
struct ConditionValueTraits<std::int32_t> {
    static std::optional<std::int32_t> Parse(std::string_view text) { return Utility::ParseInt32(text); }
    // Halves go to the even neighbour; a result beyond 32 bits is no value.
    static std::optional<std::int32_t> FromDouble(double value) {
        const double rounded = std::nearbyint(value);
        if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(rounded);
    }
};

template <>
struct ConditionValueTraits<float> {
    static std::optional<float> Parse(std::string_view text) { return InvariantParse::Float(text); }
    static std::optional<float> FromDouble(double value) { return static_cast<float>(value); }
};

// A property that varies with the level (and grade) of what it describes,
// read from the children K, K + "List" and K + "Repeat" of a record element
// and answered by Get with a fixed rule for the levels the data does not
// list. The elements are only collected when the record is read; they are
// converted at the first Get. Records hold many of these, most of them
// empty, so a table without data is a default and an empty pointer.
template <class T>
class ConditionValue {
public:
    ConditionValue() = default;

    // Collects the parent's elements of the key, which must outlive the table
    // (the binder's keys live as long as the program); raises
    // DataFormatError when the repeat element's MaxGrade does not parse or is
    // beyond kMaxGrade.
    ConditionValue(const TXMLElement& parent, std::string_view key, T fallback) : _default(fallback) {
        ElementList nodes = parent.GetChildren(key);
        ElementList lists = parent.GetChildren(std::string(key) + "List");
        const ElementPtr repeat = parent.GetChild(std::string(key) + "Repeat");
        if (nodes.empty() && lists.empty() && !repeat) return;
        table_ = std::make_unique<Table>();
        table_->key = key;
        table_->nodes = std::move(nodes);
        table_->lists = std::move(lists);
        if (repeat) table_->repeatMaxGrade = SmartXmlNodeExtensions::GetAttributeInt(*repeat, "MaxGrade", -1);
        if (table_->repeatMaxGrade > kMaxGrade) {
            throw DataFormatError("MaxGrade " + std::to_string(table_->repeatMaxGrade) + " of " + std::string(key) +
                                  "Repeat is beyond the largest grade, " + std::to_string(kMaxGrade));
        }
    }

    // The largest grade whose keys stay within 32 bits.
    static constexpr std::int32_t kMaxGrade = (std::numeric_limits<std::int32_t>::max() - 999) / 1000;
    // The most entries one table may produce (every grade of a repeat
    // counted): room for 16 whole grades of 1000 levels, far past any real
    // data, while a short record can no longer ask for millions (and the
    // item loader converts the tables of every card). A table past it is bad
    // data and answers with the default.
    static constexpr std::size_t kMaxEntries = std::size_t{1} << 14;

    // Wraps around like the 32-bit arithmetic it is, whatever the data holds.
    static constexpr std::int32_t GetKey(std::int32_t level, std::int32_t grade) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(level) + static_cast<std::uint32_t>(grade) * 1000u);
    }
    static constexpr std::int32_t GetLevel(std::int32_t key) { return key % 1000; }
    static constexpr std::int32_t GetGrade(std::int32_t key) { return key / 1000; }

    // Converts the collected elements once. A value that does not parse
    // raises DataFormatError the first time only: what was converted before
    // it stays, the rest is never read. A table of more than kMaxEntries
    // raises it too and stays empty.
    bool Init() const {
        if (table_) table_->Convert();
        return true;
    }

    // The value for a level and grade. A table whose data turns out to be
    // bad is reported once and answers from what it could read.
    T Get(std::int32_t level, std::int32_t grade) const {
        if (!table_) return _default;
        try {
            table_->Convert();
        } catch (const DataFormatError& error) {
            engine::Log::Error("Levelled value " + std::string(table_->key) + ": " + error.what());
        }
        return table_->Get(level, grade, _default);
    }

    // The number of stored entries; 0 until the first Get converts the data.
    int count() const { return table_ ? static_cast<int>(table_->entries.size()) : 0; }

private:
    using Traits = ConditionValueTraits<T>;
    using Entry = std::pair<std::int32_t, T>;

    struct Table {
        std::string_view key;
        // Ascending by key.
        std::vector<Entry> entries;
        double increment = 0;
        bool inited = false;
        // The elements until they are converted.
        ElementList nodes;
        ElementList lists;
        std::int32_t repeatMaxGrade = -1;
        std::int32_t minGrade = 3;

        // Appends every entry in document order and sorts once at the end, so
        // that the build stays linear however the levels interleave; a
        // stable sort keeps a later value under the same key after an
        // earlier one, and the later one wins.
        void Convert() {
            if (inited) return;
            inited = true;
            const std::size_t produced = Produced();
            if (produced > kMaxEntries) {
                throw DataFormatError(std::to_string(produced) + " entries, more than the " +
                                      std::to_string(kMaxEntries) + " a levelled value may hold");
            }
            entries.reserve(produced);
            try {
                ConvertValues();
                ConvertLists();
            } catch (const DataFormatError&) {
                SortEntries();
                throw;
            }
            SortEntries();
            nodes = {};
            lists = {};
        }

        // The entries the elements would store, repeated ones included.
        std::size_t Produced() const {
            const std::size_t grades = repeatMaxGrade < 0 ? 1 : static_cast<std::size_t>(repeatMaxGrade) + 1;
            std::size_t produced = nodes.size() * grades;
            for (const ElementPtr& node : lists) {
                produced += static_cast<std::size_t>(std::count(node->text.begin(), node->text.end(), ',')) + 1;
            }
            return produced;
        }

        void SortEntries() {
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; });
            // Of a run of equal keys the last is the latest: keep only it.
            auto kept = entries.begin();
            for (auto at = entries.begin(); at != entries.end(); ++at) {
                const auto next = std::next(at);
                if (next != entries.end() && next->first == at->first) continue;
                if (kept != at) *kept = std::move(*at);
                ++kept;
            }
            entries.erase(kept, entries.end());
        }

        T Get(std::int32_t level, std::int32_t grade, T fallback) const {
            const std::int32_t wanted = GetKey(level, grade);
            const auto above = std::upper_bound(entries.begin(), entries.end(), wanted,
                                                [](std::int32_t k, const Entry& entry) { return k < entry.first; });
            if (above != entries.begin() && std::prev(above)->first == wanted) return std::prev(above)->second;
            if (entries.empty() || grade < minGrade) return fallback;
            if (level < 1) return entries.front().second;
            const auto& [lastKey, lastValue] = entries.back();
            if (increment != 0) return Extrapolate(level, lastKey, lastValue, fallback);
            if (above == entries.begin()) return above->second;
            if (above != entries.end()) return std::prev(above)->second;
            return GetGrade(lastKey) == grade ? lastValue : T{};
        }

        void ConvertValues() {
            for (const ElementPtr& node : nodes) {
                const T value = Parse(Utility::Trim(node->text));
                const std::int32_t level = SmartXmlNodeExtensions::GetAttributeInt(*node, "Level", 1);
                increment = SmartXmlNodeExtensions::GetAttributeDouble(*node, "Increment", 0);
                if (repeatMaxGrade < 0) {
                    const std::int32_t grade = SmartXmlNodeExtensions::GetAttributeInt(*node, "Grade", 0);
                    if (grade < minGrade) minGrade = grade;
                    Store(GetKey(level, grade), value);
                } else {
                    minGrade = 0;
                    for (std::int32_t grade = 0; grade <= repeatMaxGrade; ++grade) Store(GetKey(level, grade), value);
                }
            }
        }

        void ConvertLists() {
            for (const ElementPtr& node : lists) {
                const std::int32_t level = SmartXmlNodeExtensions::GetAttributeInt(*node, "Level", 1);
                std::int32_t grade = SmartXmlNodeExtensions::GetAttributeInt(*node, "Grade", 0);
                if (const auto type = node->GetAttributeText("Type")) {
                    if (Utility::EqualsIgnoringCase(*type, "out")) grade = 0;
                    if (Utility::EqualsIgnoringCase(*type, "in")) grade = 1;
                }
                increment = SmartXmlNodeExtensions::GetAttributeDouble(*node, "Increment", 0);
                if (grade < minGrade) minGrade = grade;
                std::string_view rest = node->text;
                for (std::int32_t item = 0;; ++item) {
                    const std::size_t comma = rest.find(',');
                    const auto itemLevel =
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(level) + static_cast<std::uint32_t>(item));
                    Store(GetKey(itemLevel, grade), Parse(rest.substr(0, comma)));
                    if (comma == std::string_view::npos) break;
                    rest.remove_prefix(comma + 1);
                }
            }
        }

        // Sorted by Convert once every element is read.
        void Store(std::int32_t at, T value) { entries.emplace_back(at, std::move(value)); }

        static T Parse(std::string_view text) {
            const std::optional<T> value = Traits::Parse(text);
            if (!value) throw DataFormatError("bad value \"" + std::string(text) + "\"");
            return *value;
        }

        T Extrapolate(std::int32_t level, std::int32_t lastKey, T lastValue, T fallback) const {
            const double steps = static_cast<double>(level) - GetLevel(lastKey);
            const double result = increment * steps + static_cast<double>(static_cast<float>(lastValue));
            if (const std::optional<T> value = Traits::FromDouble(result)) return *value;
            engine::Log::Error("Levelled value " + std::string(key) + ": level " + std::to_string(level) + " is out of range");
            return fallback;
        }
    };

    T _default{};
    std::unique_ptr<Table> table_;
};
