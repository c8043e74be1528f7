/*
 * Instantiates each template listed in the two tables and checks that it has the parts its code
 * looks up. A row holds the template's path, its component and any further names to find below it.
 * Popups must also carry a UIPopup on their root, which widgets need not. A new template is
 * covered only once it has a row here.
 */
#include <gtest/gtest.h>

#include "../support/TemplateParts.h"
#include "UiTestSupport.h"
#include "ui/UIPopup.h"

namespace {

using test_support::TemplateParts;

// The toolkit's popups, and the names their code finds.
const TemplateParts kTemplates[] = {
    {"Popups/Popup_Alert", "Popup_Alert", {}},
    {"Popups/Popup_Input", "Popup_Input", {"btOK/Text"}},
    {"Popups/Popup_Select", "Popup_Select", {"prefabButton/Text"}},
    {"Popups/Popup_ChangeColor", "Popup_ChangeColor", {"btOK/Text", "prefabCell/Preview"}},
    {"Popups/Popup_GotInvite", "Popup_GotInvite", {}},
    {"Popups/Popup_Loading", "Popup_Loading", {}},
    {"Popups/Popup_Toast", "Popup_Toast", {}},
    {"Popups/Popup_CenterLabel", "Popup_CenterLabel", {}},
    {"Popups/Popup_CenterToast", "Popup_CenterToast", {}},
};

// The widget templates of "UI/".
const TemplateParts kWidgetTemplates[] = {
    {"UI/Cell_Card", "Cell_Card"},
    {"UI/UICursor", "UICursor", {"/Hand"}},
};

class PopupTemplatesTest : public ui::testing::PopupTest, public ::testing::WithParamInterface<TemplateParts> {};

// The popups are checked after a frame, for what they say when they start.
TEST_P(PopupTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    engine::SceneObject* root = test_support::ExpectTemplateParts(GetParam(), [this] { Frame(); });
    // Stops here when there is no root, as the next line would dereference null.
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->GetComponent<UIPopup>(), nullptr);
}

// Cases are named by ComponentName, and GoogleTest requires these names to be unique within a
// suite.
INSTANTIATE_TEST_SUITE_P(Popups, PopupTemplatesTest, ::testing::ValuesIn(kTemplates), test_support::ComponentName);

class WidgetTemplatesTest : public ui::testing::PopupTest, public ::testing::WithParamInterface<TemplateParts> {};

TEST_P(WidgetTemplatesTest, InstantiatesWithEveryPartTheCodeLooksUp) {
    test_support::ExpectTemplateParts(GetParam());
    // Lets the widget live through a frame after its parts are checked.
    Frame();
}

INSTANTIATE_TEST_SUITE_P(Widgets, WidgetTemplatesTest, ::testing::ValuesIn(kWidgetTemplates), test_support::ComponentName);

}  // namespace
