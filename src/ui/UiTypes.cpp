/*
 * Fills the engine's component registry: the engine's own widgets first, then the toolkit's
 * components and popups, which all pass through one small template that takes the key from the
 * type itself. The list is written out by hand, so a toolkit type missing from it is not
 * registered by this function.
 */
#include "ui/UiTypes.h"

#include "engine/ComponentTypes.h"
#include "engine/widgets/WidgetTypes.h"
#include "ui/AnimatedButton.h"
#include "ui/Cell_Card.h"
#include "ui/Popup_Alert.h"
#include "ui/Popup_CenterLabel.h"
#include "ui/Popup_CenterToast.h"
#include "ui/Popup_ChangeColor.h"
#include "ui/Popup_GotInvite.h"
#include "ui/Popup_Input.h"
#include "ui/Popup_Loading.h"
#include "ui/Popup_Select.h"
#include "ui/Popup_Toast.h"
#include "ui/ScrollRectEx.h"
#include "ui/SmallWidgets.h"
#include "ui/SuperLayoutElement.h"
#include "ui/TabView.h"
#include "ui/TextTimeLeft.h"
#include "ui/UIAdvancedTableView.h"
#include "ui/UICursor.h"
#include "ui/UIMultiSectionTableView.h"
#include "ui/UITabBar.h"
#include "ui/UITableSet.h"
#include "ui/UITableView.h"

namespace {

template <class T>
void Register() {
    // The key is derived from T instead of being typed as a string, so list and class cannot drift
    // apart. Renaming a class changes its key, and templates that store the old name have to
    // change with it.
    engine::ComponentTypes::Get().Register<T>(UIPopup::ClassName<T>());
}

}  // namespace

void RegisterUiTypes() {
    engine::RegisterWidgetTypes();
    Register<AnimatedButton>();
    Register<ScrollRectEx>();
    Register<UITableView>();
    Register<UITableSet>();
    Register<UIAdvancedTableViewCell>();
    Register<UIMultiSectionTableView>();
    Register<UIAdvancedTableView>();
    Register<TabView>();
    Register<UITabBar>();
    Register<Cell_Card>();
    Register<SuperLayoutElement>();
    Register<CanvasPropertyOverrider>();
    Register<UICursor>();
    Register<UIImageAnimator>();
    Register<TextTimeLeft>();
    Register<RewardSlider>();
    Register<SeasonFlag>();
    Register<ShineCtrl>();
    Register<CommonOutline>();
    Register<UITranslator>();
    Register<InvertedMask>();
    Register<UIScrollRectEx2>();
    Register<Rotation>();
    Register<StyleManager>();
    Register<UISpriteRenderer>();
    Register<ResetPlay>();
    Register<ReferencedFrom>();
    // Popups go through the same call as the other components; there is no separate popup list to
    // keep in step.
    Register<Popup_Alert>();
    Register<Popup_Input>();
    Register<Popup_Select>();
    Register<Popup_ChangeColor>();
    Register<Popup_GotInvite>();
    Register<Popup_Loading>();
    Register<Popup_Toast>();
    Register<Popup_CenterLabel>();
    Register<Popup_CenterToast>();
}
