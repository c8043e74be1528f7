/*
 * Turns a button number into a text command for the edge server. ClickButton passes a click
 * through its gates in order: a playing room, the show or hide button, the range of the table,
 * then a development run. What remains is sent as one Say packet.
 */
#include "app/components/DebugMode.h"

#include <array>
#include <string>
#include <string_view>

#include "app/core/Constants.h"
#include "engine/Fields.h"
#include "engine/SceneObject.h"
#include "engine/widgets/InputField.h"
#include "net/EdgeClient.h"
#include "state/Room.h"
#include "state/RoomState.h"

namespace {

// The command of each button; a trailing blank marks one that takes the input.
constexpr std::array<std::string_view, 20> kCommands{
    "/buff ",   "/wave ", "/end",         "/reload",   "/attackunit ", "/card ",  "/card2 ",
    "/cardbuff ", "/sp ", "/mp ",         "/setdead",  "/spawn ",      "/enablespawn", "/timer ",
    "/test",    "/clear", "/win",         "/lose",     "/lock ",       "/BotIsDebugMode",
};

}  // namespace

void DebugMode::DescribeFields(engine::Fields& fields) {
    Component::DescribeFields(fields);
    fields.Field("canvas", canvas);
    fields.Field("inputField", inputField);
}

void DebugMode::OnCreate() {
    if (engine::SceneObject* panel = canvas.Get()) panel->SetActive(Constants::IsDevelopmentRun());
}

void DebugMode::ClickButton(int btnType) {
    const Room* room = Room::Get();
    // This comes before the show or hide case, so that button does nothing outside a playing room
    // either.
    if (room == nullptr || room->state != RoomState::PLAYING) return;
    if (btnType == -1) {
        if (Owner().ChildCount() > 0) {
            engine::SceneObject& contents = Owner().GetChild(0);
            contents.SetActive(!contents.ActiveSelf());
        }
        return;
    }
    if (btnType < 0 || static_cast<std::size_t>(btnType) >= kCommands.size()) return;
    // The edge server obeys these commands, so a release run never sends them.
    if (!Constants::IsDevelopmentRun()) return;
    // The number is the index in kCommands, so reordering the table changes what existing buttons
    // send.
    const std::string_view command = kCommands[static_cast<std::size_t>(btnType)];
    Say say;
    say.text = std::string(command);
    // Button 1 is "/wave ", so an input of 3 sends "/wave 3", while button 2 sends "/end" as it
    // stands.
    if (command.back() == ' ') {
        if (const engine::InputField* input = inputField.Get()) say.text += input->Text();
    }
    EdgeClient::Get().SendPacket(Packet::Type::Say, say);
}
