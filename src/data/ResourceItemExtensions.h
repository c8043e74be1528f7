#pragma once

#include <string>

#include "data/ResourceBuff.h"
#include "data/ResourceItem.h"
#include "net/schema/WireMessages.h"

// The definitions behind the items and buffs that the servers report.
namespace ResourceItemExtensions {

// The definition under the record's dataID; none for a missing record or an
// id without a definition.
const ResourceItem* GetData(const TItem* item);
const ResourceBuff* GetData(const TBuff* buff);

// The definition's name, "{name} Lv.{level}" for a level above 0; "" when no
// definition has the item's id.
std::string GetName(const TItem& item);

// The definition's description used as a format: {0} the level, {1} to {3}
// the three stat parameters at that level (grade 0); trimmed, "" without one.
std::string GetDescAtLevel(const ResourceItem& definition, std::int32_t level);

// "DayLeft_F" with the whole days until the item's untilAt, or "HourLeft_F"
// with the whole hours below one day (0 or less once it has passed).
std::string GetTimeLeftText(const TItem& item);

}  // namespace ResourceItemExtensions
