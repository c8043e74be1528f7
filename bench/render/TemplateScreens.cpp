#include "TemplateScreens.h"

#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/widgets/WidgetTypes.h"

using namespace engine;

namespace {

SceneObject* Instantiate(const char* name, SceneObject* parent) {
    const auto layout = Template::Load(name);
    return layout ? &layout->Instantiate(parent) : nullptr;
}

}  // namespace

SceneObject& BuildLobbyHomeFromTemplates() {
    RegisterWidgetTypes();
    // The screens' own component types are not registered here: their
    // templates name them, and each missing one is logged.
    const Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    SceneObject* lobby = Instantiate("Scenes/Scene_Lobby", nullptr);
    if (!lobby) {
        Log::SetSink(previous);
        return SceneObject::Create("NoLobby");
    }
    if (SceneObject* page = lobby->FindChild("Pager/Content/Page_Home")) Instantiate("UI/Tab_Home", page);
    // The pager's content moved to its third page, as the lobby opens on home.
    if (SceneObject* content = lobby->FindChild("Pager/Content")) content->Transform().SetAnchoredPosition({-1440, 0});
    if (SceneObject* tutorial = lobby->FindChild("Tutorial")) tutorial->SetActive(false);
    Log::SetSink(previous);
    return *lobby;
}

void OpenResultWithStatistics(SceneObject& lobby) {
    const Log::Sink previous = Log::SetSink([](LogLevel, std::string_view) {});
    SceneObject* popups = lobby.FindChild("Popups");
    if (!popups) popups = &lobby;
    Instantiate("Popups/Popup_GameResult", popups);
    Instantiate("Popups/Popup_GameResult_Statistics", popups);
    Log::SetSink(previous);
}
