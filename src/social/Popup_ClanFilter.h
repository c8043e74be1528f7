#pragma once

#include "engine/Object.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/Label.h"
#include "social/ClanParts.h"
#include "social/ClanSearchFilter.h"
#include "ui/UIPopup.h"

// The filter of the clan page's search: the minimum join level (1 .. the
// player's level) and the language. OK writes both back to the page and
// searches again; closing it otherwise leaves the filter as it was.
class Popup_ClanFilter : public UIPopup {
public:
    engine::Handle<engine::InputField> inputMinLevel;
    engine::Handle<engine::Label> txtLanguage;

    // The page must outlive the popup: the lobby holds both.
    void Initialize(ClanSearchFilter& parent);
    void OnAddMinLevel(int amount);
    void OnAddLanguage(int amount);
    void OnOK() override;

    const ClanParts::LanguageChoice& language() const { return language_; }

    bool InvokeAction(std::string_view action) override;
    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnCreate() override;

private:
    ClanSearchFilter* parent_ = nullptr;
    ClanParts::LanguageChoice language_;
};
