/*
 * Backs the widgets the clan forms share. Button presses reach InvokeAction as names and go on to
 * the level stepper, the language stepper or the emblem chooser; these change only the input, the
 * label, the picture and logoID, and nothing is sent from here. OnCreate loads the language list,
 * which the first language step needs.
 */
#include "social/ClanFormPopup.h"

#include <string>

#include "data/ResourceItem.h"
#include "engine/Fields.h"
#include "popups/Popup_SetEmblem.h"

void ClanFormPopup::OnCreate() {
    UIPopup::OnCreate();
    if (engine::InputField* level = inputMinRankEXP.Get()) {
        level->contentType = engine::InputField::ContentType::IntegerNumber;
        // The listener holds a handle and tests it, so an edit that ends after the popup is gone
        // does nothing.
        const engine::Handle<ClanFormPopup> self(this);
        level->onEndEdit.Connect(
            [self](const std::string&) {
                if (self) self->OnMinLevelChanged();
            },
            self);
    }
    language_.Load();
}

void ClanFormPopup::OnAddMinLevel(int amount) {
    PlayClick();
    ClanParts::StepLevel(inputMinRankEXP.Get(), amount);
}

void ClanFormPopup::OnAddLanguage(int amount) {
    PlayClick();
    language_.Step(amount, txtLanguage.Get());
}

void ClanFormPopup::OnSelectLogo() {
    PlayClick();
    auto* chooser = dynamic_cast<Popup_SetEmblem*>(ShowPopup("Popup_SetEmblem"));
    if (chooser == nullptr) return;
    const engine::Handle<ClanFormPopup> self(this);
    // The pick comes back through the callback, perhaps after this form is gone, hence the handle
    // test. logoID is set before Refresh so that whatever redraws there reads the new id.
    chooser->Initialize(ResourceItem::Type::CLAN_EMBLEM, logoID, [self](int emblemID) {
        if (!self) return;
        ClanParts::SetEmblem(self->imgLogo.Get(), emblemID);
        self->logoID = emblemID;
        self->Refresh();
    });
}

bool ClanFormPopup::InvokeAction(std::string_view action) {
    // The sign of the step is part of the name. Names not listed here go to the base, whose answer
    // is returned.
    if (action == "OnAddMinLevel+1") {
        OnAddMinLevel(1);
    } else if (action == "OnAddMinLevel-1") {
        OnAddMinLevel(-1);
    } else if (action == "OnAddLanguage+1") {
        OnAddLanguage(1);
    } else if (action == "OnAddLanguage-1") {
        OnAddLanguage(-1);
    } else if (action == "OnSelectLogo") {
        OnSelectLogo();
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void ClanFormPopup::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("imgLogo", imgLogo);
    fields.Field("inputName", inputName);
    fields.Field("inputDesc", inputDesc);
    fields.Field("inputMinRankEXP", inputMinRankEXP);
    fields.Field("txtLanguage", txtLanguage);
}
