/*
 * Sends the world server a room request for one mode, without a reply handler.
 */
#include "screens/Tab_Tournaments.h"

#include "net/WorldClient.h"
#include "net/schema/WireMessages.h"

void Tab_Tournaments::OnPlayMode(int mode) {
    JoinRoom join;
    join.mode = mode;
    WorldClient::Get().SendPacket(Packet::Type::JoinRoom, join, {}, true);
}
