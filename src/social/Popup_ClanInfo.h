#pragma once

#include <cstdint>
#include <memory>

#include "net/schema/WireMessages.h"
#include "ui/UIPopup.h"

// The information page of one clan, fetched from the world server when it
// is opened; its views are built on top of the reply it keeps.
class Popup_ClanInfo : public UIPopup {
public:
    void Initialize(std::int64_t clanID);

    std::int64_t clanID = 0;
    // The last reply; null until it comes.
    std::unique_ptr<GetClan::Result> data;
};
