/*
 * Turns item records into display text: names go through GetData to the stored definition,
 * descriptions start from a definition already in hand, and the time left needs just the record
 * and the clock.
 */
#include "data/ResourceItemExtensions.h"

#include "app/core/UtilityFormat.h"
#include "app/core/UtilityText.h"
#include "app/core/UtilityTime.h"
#include "data/LocalizerUtility.h"

namespace ResourceItemExtensions {

const ResourceItem* GetData(const TItem* item) { return item ? ResourceItem::Get(item->dataID) : nullptr; }

const ResourceBuff* GetData(const TBuff* buff) { return buff ? ResourceBuff::Get(buff->dataID) : nullptr; }

std::string GetName(const TItem& item) {
    const ResourceItem* data = GetData(&item);
    if (!data) return "";
    // A definition without a name still gets its level suffix, so level 3 gives " Lv.3".
    const std::string name = data->name.value_or("");
    return item.level > 0 ? Utility::SFormat("{0} Lv.{1}", name, item.level) : name;
}

std::string GetDescAtLevel(const ResourceItem& definition, std::int32_t level) {
    if (!definition.desc) return "";
    const std::string text = Utility::SFormat(*definition.desc, level, definition.statParam1.Get(level, 0),
                                              definition.statParam2.Get(level, 0), definition.statParam3.Get(level, 0));
    return std::string(Utility::Trim(text));
}

std::string GetTimeLeftText(const TItem& item) {
    const double days = (static_cast<double>(item.untilAt) - Utility::GetTime()) / 86400.0;
    // The cast drops the fraction: 129600 seconds left is 1.5 days and shows 1 day, while 43200 is
    // 0.5 and falls through to 12 hours.
    if (static_cast<long long>(days) >= 1) return LocalizerUtility::L("DayLeft_F", static_cast<long long>(days));
    return LocalizerUtility::L("HourLeft_F", static_cast<long long>(days * 24));
}

}  // namespace ResourceItemExtensions
