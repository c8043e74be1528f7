#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"
#include "data/DataFormatError.h"
#include "data/InvariantParse.h"
#include "data/LevelledPart.h"
#include "data/SmartXmlNode.h"
#include "data/SmartXmlNodeExtensions.h"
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
// list. The entries are converted as the record is read, so that the table
// keeps nothing of the elements; what the data gets wrong is only reported
// at the first Get (or Init), as if the conversion had waited for it.
// Records hold many of these, most of them empty, so a table without data
// and with a zero default is an empty pointer.
template <class T>
class ConditionValue {
public:
    ConditionValue() = default;

    // Reads the record's children of the key, which must outlive the table
    // (the binder's keys live as long as the program); raises
    // DataFormatError when the repeat element's MaxGrade does not parse or is
    // beyond kMaxGrade.
    ConditionValue(const SmartXmlNode& record, std::string_view key, T fallback)
        : ConditionValue(LevelledPart::Gather(record, key), key, fallback) {}

    // The same from the record's elements of the value already found, in
    // document order, as a reader that visits each child once finds them.
    ConditionValue(std::span<const LevelledPart> parts, std::string_view key, T fallback) {
        // Most tables of a record are absent with a zero default: nothing
        // to convert and nothing to keep.
        if (parts.empty() && IsZero(fallback)) return;
        const LevelledPart* repeat = nullptr;
        for (const LevelledPart& part : parts) {
            if (part.kind == LevelledPart::Kind::Repeat) {
                repeat = &part;
                break;
            }
        }
        std::int32_t repeatMaxGrade = -1;
        if (repeat) {
            repeatMaxGrade = SmartXmlNodeExtensions::AttributeInt(repeat->maxGrade, "MaxGrade", -1);
            if (repeatMaxGrade > kMaxGrade) {
                throw DataFormatError("MaxGrade " + std::to_string(repeatMaxGrade) + " of " + std::string(key) +
                                      "Repeat is beyond the largest grade, " + std::to_string(kMaxGrade));
            }
        }
        Table table;
        table.key = key;
        table.fallback = fallback;
        std::vector<Entry>& entries = Gathered();
        const bool any = table.Convert(parts, repeatMaxGrade, entries) || repeat;
        if (any || !IsZero(fallback)) table_.reset(Table::Place(std::move(table), entries));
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

    // Makes the table ready. A value that did not parse raises
    // DataFormatError the first time only: what was converted before it
    // stays, the rest was never read. A table of more than kMaxEntries
    // raises it too and stays empty.
    bool Init() const {
        if (table_) table_->Report();
        return true;
    }

    // The value for a level and grade. A table whose data turns out to be
    // bad is reported once and answers from what it could read.
    T Get(std::int32_t level, std::int32_t grade) const {
        if (!table_) return T{};
        try {
            table_->Report();
        } catch (const DataFormatError& error) {
            engine::Log::Error("Levelled value " + std::string(table_->key) + ": " + error.what());
        }
        return table_->Get(level, grade);
    }

    // The number of stored entries; 0 until the first Get (or Init).
    int count() const { return table_ && table_->reported ? static_cast<int>(table_->count) : 0; }

private:
    using Traits = ConditionValueTraits<T>;
    using Entry = std::pair<std::int32_t, T>;

    // Zero in every bit: a negative zero is a default of its own.
    static bool IsZero(T value) {
        static_assert(sizeof(T) == sizeof(std::uint32_t));
        return std::bit_cast<std::uint32_t>(value) == 0;
    }

    // The entries of a table while it converts, one buffer for all tables.
    static std::vector<Entry>& Gathered() {
        thread_local std::vector<Entry> gathered;
        return gathered;
    }

    // A table and its entries, ascending by key, share one allocation: the
    // entries follow the table.
    struct Table {
        Table() = default;
        Table(Table&&) noexcept = default;

        // The table moved to the front of room for exactly the entries.
        static Table* Place(Table&& table, const std::vector<Entry>& entries) {
            static_assert(sizeof(Table) % alignof(Entry) == 0 && alignof(Table) >= alignof(Entry));
            void* room = ::operator new(sizeof(Table) + entries.size() * sizeof(Entry));
            Table* placed = new (room) Table(std::move(table));
            std::uninitialized_copy(entries.begin(), entries.end(), const_cast<Entry*>(placed->begin()));
            placed->count = static_cast<std::uint32_t>(entries.size());
            return placed;
        }
        struct Delete {
            void operator()(Table* table) const {
                std::destroy(table->begin(), table->end());
                table->~Table();
                ::operator delete(table);
            }
        };

        std::string_view key;
        std::uint32_t count = 0;
        std::int32_t minGrade = 3;
        double increment = 0;
        T fallback{};
        // Whether the first Get or Init has come; the fault of the data, if
        // any, waits for it.
        bool reported = false;
        std::unique_ptr<std::string> fault;

        const Entry* begin() const { return reinterpret_cast<const Entry*>(this + 1); }
        const Entry* end() const { return begin() + count; }

        // Appends every entry, the values' and then the lists', each in
        // document order, and sorts once at the end, so that the build stays
        // linear however the levels interleave; a stable sort keeps a later
        // value under the same key after an earlier one, and the later one
        // wins. The first fault ends the conversion; a table past kMaxEntries
        // keeps nothing, whatever else is wrong with it. Whether there was any
        // element of the value.
        bool Convert(std::span<const LevelledPart> parts, std::int32_t repeatMaxGrade, std::vector<Entry>& gathered) {
            gathered.clear();
            bool any = false;
            std::size_t produced = 0;
            const std::size_t grades = repeatMaxGrade < 0 ? 1 : static_cast<std::size_t>(repeatMaxGrade) + 1;
            for (const LevelledPart::Kind kind : {LevelledPart::Kind::Value, LevelledPart::Kind::List}) {
                for (const LevelledPart& part : parts) {
                    if (part.kind != kind) continue;
                    any = true;
                    produced += kind == LevelledPart::Kind::Value
                                    ? grades
                                    : static_cast<std::size_t>(std::count(part.text.begin(), part.text.end(), ',')) + 1;
                    if (produced > kMaxEntries || fault) continue;
                    try {
                        if (kind == LevelledPart::Kind::Value) {
                            ConvertValue(part, repeatMaxGrade, gathered);
                        } else {
                            ConvertList(part, gathered);
                        }
                    } catch (const DataFormatError& error) {
                        fault = std::make_unique<std::string>(error.what());
                    }
                }
            }
            if (produced > kMaxEntries) {
                fault = std::make_unique<std::string>(std::to_string(produced) + " entries, more than the " +
                                                      std::to_string(kMaxEntries) + " a levelled value may hold");
                gathered.clear();
                return any;
            }
            SortEntries(gathered);
            return any;
        }

        // Raises the fault of the data the first time only.
        void Report() {
            if (reported) return;
            reported = true;
            if (fault) {
                const DataFormatError error(*fault);
                fault.reset();
                throw error;
            }
        }

        static void SortEntries(std::vector<Entry>& gathered) {
            // Levels are mostly written in order; the sort would only ask
            // for a buffer.
            const auto byKey = [](const Entry& a, const Entry& b) { return a.first < b.first; };
            if (!std::is_sorted(gathered.begin(), gathered.end(), byKey)) {
                std::stable_sort(gathered.begin(), gathered.end(),
                             byKey);
            }
            // Of a run of equal keys the last is the latest: keep only it.
            auto kept = gathered.begin();
            for (auto at = gathered.begin(); at != gathered.end(); ++at) {
                const auto next = std::next(at);
                if (next != gathered.end() && next->first == at->first) continue;
                if (kept != at) *kept = std::move(*at);
                ++kept;
            }
            gathered.erase(kept, gathered.end());
        }

        T Get(std::int32_t level, std::int32_t grade) const {
            const std::int32_t wanted = GetKey(level, grade);
            const auto above = std::upper_bound(begin(), end(), wanted,
                                                [](std::int32_t k, const Entry& entry) { return k < entry.first; });
            if (above != begin() && std::prev(above)->first == wanted) return std::prev(above)->second;
            if (count == 0 || grade < minGrade) return fallback;
            if (level < 1) return begin()->second;
            const auto& [lastKey, lastValue] = *std::prev(end());
            if (increment != 0) return Extrapolate(level, lastKey, lastValue);
            if (above == begin()) return above->second;
            if (above != end()) return std::prev(above)->second;
            return GetGrade(lastKey) == grade ? lastValue : T{};
        }

        void ConvertValue(const LevelledPart& part, std::int32_t repeatMaxGrade, std::vector<Entry>& gathered) {
            using namespace SmartXmlNodeExtensions;
            const T value = Parse(Utility::Trim(part.text));
            const std::int32_t level = AttributeInt(part.level, "Level", 1);
            increment = AttributeDouble(part.increment, "Increment", 0);
            if (repeatMaxGrade < 0) {
                const std::int32_t grade = AttributeInt(part.grade, "Grade", 0);
                if (grade < minGrade) minGrade = grade;
                gathered.emplace_back(GetKey(level, grade), value);
            } else {
                minGrade = 0;
                for (std::int32_t grade = 0; grade <= repeatMaxGrade; ++grade) gathered.emplace_back(GetKey(level, grade), value);
            }
        }

        void ConvertList(const LevelledPart& part, std::vector<Entry>& gathered) {
            using namespace SmartXmlNodeExtensions;
            const std::int32_t level = AttributeInt(part.level, "Level", 1);
            std::int32_t grade = AttributeInt(part.grade, "Grade", 0);
            if (part.type) {
                if (Utility::EqualsIgnoringCase(*part.type, "out")) grade = 0;
                if (Utility::EqualsIgnoringCase(*part.type, "in")) grade = 1;
            }
            increment = AttributeDouble(part.increment, "Increment", 0);
            if (grade < minGrade) minGrade = grade;
            std::string_view rest = part.text;
            for (std::int32_t item = 0;; ++item) {
                // Items are a few characters long: a plain scan beats a call to memchr.
                const auto found = std::find(rest.begin(), rest.end(), ',');
                const std::size_t comma =
                    found == rest.end() ? std::string_view::npos : static_cast<std::size_t>(found - rest.begin());
                const auto itemLevel =
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(level) + static_cast<std::uint32_t>(item));
                gathered.emplace_back(GetKey(itemLevel, grade), Parse(rest.substr(0, comma)));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }

        static T Parse(std::string_view text) {
            const std::optional<T> value = Traits::Parse(text);
            if (!value) throw DataFormatError("bad value \"" + std::string(text) + "\"");
            return *value;
        }

        T Extrapolate(std::int32_t level, std::int32_t lastKey, T lastValue) const {
            const double steps = static_cast<double>(level) - GetLevel(lastKey);
            const double result = increment * steps + static_cast<double>(static_cast<float>(lastValue));
            if (const std::optional<T> value = Traits::FromDouble(result)) return *value;
            engine::Log::Error("Levelled value " + std::string(key) + ": level " + std::to_string(level) + " is out of range");
            return fallback;
        }
    };

    std::unique_ptr<Table, typename Table::Delete> table_;
};
