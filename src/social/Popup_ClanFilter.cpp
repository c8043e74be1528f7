/*
 * Edits a copy of the clan page's search filter and hands it back on OK. Initialize takes the
 * page's level and language into the widgets, the steppers change them there, and OnOK writes both
 * to the page before it starts the search. A step of 0 serves throughout to clamp the level and
 * rename the label without moving either.
 */
#include "social/Popup_ClanFilter.h"

#include <string>

#include "engine/Fields.h"

void Popup_ClanFilter::OnCreate() {
    UIPopup::OnCreate();
    if (engine::InputField* level = inputMinLevel.Get()) {
        level->contentType = engine::InputField::ContentType::IntegerNumber;
        level->onEndEdit.Connect(
            [self = engine::Handle<Popup_ClanFilter>(this)](const std::string&) {
                if (self) self->OnAddMinLevel(0);
            },
            engine::Handle<Popup_ClanFilter>(this));
    }
    language_.Load();
    // Until Initialize brings the page's values, this turns an empty level input into "1" and
    // gives the label a text.
    OnAddMinLevel(0);
    OnAddLanguage(0);
}

void Popup_ClanFilter::Initialize(ClanSearchFilter& parent) {
    parent_ = &parent;
    if (engine::InputField* level = inputMinLevel.Get()) level->SetText(std::to_string(parent.minLevel));
    // Select moves only the position; the language step of 0 below puts its name on the label. The
    // level step likewise lowers a stored level that exceeds the player's.
    language_.Select(parent.language);
    OnAddMinLevel(0);
    OnAddLanguage(0);
}

void Popup_ClanFilter::OnAddMinLevel(int amount) {
    PlayClick();
    ClanParts::StepLevel(inputMinLevel.Get(), amount);
}

void Popup_ClanFilter::OnAddLanguage(int amount) {
    PlayClick();
    language_.Step(amount, txtLanguage.Get());
}

void Popup_ClanFilter::OnOK() {
    UIPopup::OnOK();
    // Clamping again before the read matters for text that has not been through the end-of-edit
    // listener: an empty input would otherwise be parsed as level 0.
    OnAddMinLevel(0);
    OnAddLanguage(0);
    if (parent_ == nullptr) return;
    parent_->minLevel = ClanParts::ParseLevel(inputMinLevel.Get());
    // No language comes back as an empty string, which the page's filter takes as any language.
    // Both values must be stored before OnSearchClan, which searches with them.
    parent_->language = language_.Chosen();
    parent_->OnSearchClan();
}

bool Popup_ClanFilter::InvokeAction(std::string_view action) {
    if (action == "OnAddMinLevel+1") {
        OnAddMinLevel(1);
    } else if (action == "OnAddMinLevel-1") {
        OnAddMinLevel(-1);
    } else if (action == "OnAddLanguage+1") {
        OnAddLanguage(1);
    } else if (action == "OnAddLanguage-1") {
        OnAddLanguage(-1);
    } else {
        return UIPopup::InvokeAction(action);
    }
    return true;
}

void Popup_ClanFilter::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("inputMinLevel", inputMinLevel);
    fields.Field("txtLanguage", txtLanguage);
}
