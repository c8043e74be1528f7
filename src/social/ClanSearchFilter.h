#pragma once

#include <string>

// The clan search of the clan page as the filter popup edits it: the
// minimum join level and the language ("" = any language), kept for the
// lobby's lifetime, and the search sent with them. Main thread only.
class ClanSearchFilter {
public:
    int minLevel = 1;
    std::string language;

    virtual void OnSearchClan() = 0;

protected:
    ~ClanSearchFilter() = default;
};
