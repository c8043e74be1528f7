/*
 * Turns taps on two kinds of tab button into one selection. Both kinds lead to OnClick, which
 * stores the index, tells the page, restyles the tabs through Refresh and then raises onChanged.
 * Buttons, pages, lines and badges are separate lists joined only by index, so reordering one
 * means reordering the others.
 */
#include "ui/UITabBar.h"

#include "engine/Fields.h"
#include "ui/ToolkitHost.h"

namespace {

template <class T>
T* At(const std::vector<engine::Handle<T>>& list, int i) {
    // An index out of range and a handle whose object is gone both come back as null, so callers
    // need a single test; -1, the state before a selection, is covered too.
    return i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)].Get() : nullptr;
}

}  // namespace

void UITabBar::OnStart() {
    // Decided once: a bar set up during the lobby tutorial keeps its plain
    // tabs after the first unresponsive for its whole life.
    const bool tutorial = toolkit::LobbyTutorialAvailable();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        engine::Button* button = buttons[i].Get();
        if (!button) continue;
        if (tutorial && i != 0) {
            if (auto* image = button->Owner().GetComponent<engine::Image>()) image->raycastTarget = false;
            continue;
        }
        // The handle is checked at tap time because the button may outlive the bar.
        button->onClick.AddListener([bar = engine::Handle<UITabBar>(this), i] {
            if (bar) bar->OnClick(static_cast<int>(i));
        });
    }
    for (std::size_t i = 0; i < animatedButtons.size(); ++i) {
        AnimatedButton* button = animatedButtons[i].Get();
        if (!button) continue;
        button->onClick().AddListener([bar = engine::Handle<UITabBar>(this), i] {
            if (bar) bar->OnClick(static_cast<int>(i));
        });
    }
    // A selection made before the first frame is kept. Otherwise the default goes through the full
    // OnClick, so onChanged is raised during start.
    if (_selected < 0) OnClick(defaultSet);
}

void UITabBar::OnClick(int idx) {
    // Stored first, so that a page or listener asking for selected() already gets the new index.
    // An index without a page is stored as well, and selectedPage() is then null.
    _selected = idx;
    // Told before the page is shown.
    if (engine::SceneObject* page = At(pages, idx)) {
        for (engine::Component* component : page->GetComponents<engine::Component>()) {
            if (auto* tabPage = dynamic_cast<IUITabBarPage*>(component)) {
                tabPage->OnTabEnabled();
                // Just the first component that implements the interface is told.
                break;
            }
        }
    }
    Refresh();
    onChanged.Raise();
}

engine::SceneObject* UITabBar::selectedPage() const { return At(pages, _selected); }

void UITabBar::StyleTab(int i, bool isSelected) {
    if (engine::Image* line = At(bottomLines, i)) line->Owner().SetActive(isSelected);
    if (engine::SceneObject* page = At(pages, i)) page->SetActive(isSelected);
}

void UITabBar::Refresh() {
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        // The selected button stops being interactable: with three buttons and _selected at 1,
        // buttons 0 and 2 stay live and 1 does not.
        if (engine::Button* button = At(buttons, i)) button->interactable = i != _selected;
        StyleTab(i, i == _selected);
    }
    for (int i = 0; i < static_cast<int>(animatedButtons.size()); ++i) {
        if (AnimatedButton* button = At(animatedButtons, i)) button->SetInteractable(i != _selected);
        StyleTab(i, i == _selected);
    }
}

void UITabBar::BadgeActive(int position, bool active) {
    if (engine::SceneObject* badge = At(badges, position)) badge->SetActive(active);
}

void UITabBar::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("buttons", buttons);
    fields.Field("animatedButtons", animatedButtons);
    fields.Field("pages", pages);
    fields.Field("bottomLines", bottomLines);
    fields.Field("badges", badges);
    fields.Field("defaultSet", defaultSet);
}
