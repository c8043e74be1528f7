/*
 * Gives names to particular int32 results and reduces any result to a yes-or-no answer with one
 * sign test. The constants and the test work on the raw integer, with no conversion and no lookup,
 * so a caller can compare against a named value where the reason matters and use the test where
 * only the outcome does. The two are independent: the test never consults the names.
 */
#pragma once

#include <cstdint>

// The result codes that every reply carries in its status field. A code is a
// plain int32 on the wire: unnamed values pass through unchanged and are judged
// by their sign alone.
class StatusCode {
public:
    // The class is only a scope for the constants and the test; they are reached as
    // StatusCode::NAME and no object is ever made.
    StatusCode() = delete;

    // Zero counts as success, so 0, 1 and 2 give true and -1 gives false. A value without a name
    // is still answered: 7 is a success, -7 is not.
    static constexpr bool IsSuccess(int32_t code) { return code >= 0; }

    // The values above zero are successes too, so comparing a reply with SUCCESS alone would turn
    // away 1 and 2; IsSuccess accepts all three.
    static constexpr int32_t SUCCESS_NOTHING = 2;
    static constexpr int32_t BOUGHT_NPC_ITEM = 1;
    static constexpr int32_t SUCCESS = 0;
    static constexpr int32_t FAILED = -1;
    static constexpr int32_t NOT_ENOUGH_CASH_MONEY = -2;
    // Negative in spite of its name, as is SUCCESS_SENT_OFFLINE (-9): IsSuccess returns false for
    // both, so a caller that treats them differently from other negative codes has to compare with
    // them before testing the sign.
    static constexpr int32_t SUCCESS_INVITED_OFFLINE = -3;
    static constexpr int32_t NOT_ALLOWED_FOLLOWS = -4;
    static constexpr int32_t FAILED_IN_SAME_ROOM = -5;
    static constexpr int32_t NOT_EXIST_ROOM = -6;
    // The numbering steps from -6 to -8 here. These numbers are what travels on the wire, so
    // closing the gap by renumbering would change the meaning of every code after it.
    static constexpr int32_t NOT_FOUND_USER = -8;
    static constexpr int32_t SUCCESS_SENT_OFFLINE = -9;
    static constexpr int32_t NOT_ENOUGH_ITEM = -10;
    static constexpr int32_t BAG_FULL = -11;
    static constexpr int32_t NOT_ENOUGH_GAME_MONEY = -12;
    static constexpr int32_t BAD_REQUEST = -13;
    static constexpr int32_t ALREADY_TRADING = -14;
    static constexpr int32_t PARTY_FULL = -15;
    static constexpr int32_t LOW_LEVEL = -16;
    static constexpr int32_t ROOM_PLAYER_BANNED = -17;
    static constexpr int32_t PLAYER_BANNMED = -18;
    static constexpr int32_t ALREADY_COMPLETED_COLLECTION = -19;
    static constexpr int32_t LOW_VERSION = -20;
    static constexpr int32_t NAME_TOO_LONG = -21;
    static constexpr int32_t NAME_CONTAINS_BAD_CHARACTER = -22;
    static constexpr int32_t NOT_JOINED_CLAN = -23;
    static constexpr int32_t ALREADY_EXIST_NAME = -24;
    static constexpr int32_t NOT_EXIST_CLAN = -25;
    static constexpr int32_t CANNOT_DO_NOW = -26;
    static constexpr int32_t ITEM_HAS_ALREADY_BEEN_SOLD = -27;
    static constexpr int32_t NOT_BUYABLE = -28;
    static constexpr int32_t INVALID_ITEM_DATA = -29;
    static constexpr int32_t ITEM_EXCHANGE_FULL = -30;
    static constexpr int32_t ITEM_EXCHANGE_SETTLE_FIRST = -31;
    static constexpr int32_t NOT_FOUND_ITEM = -32;
    static constexpr int32_t FAILED_EQUIPPED = -33;
    static constexpr int32_t PLAYER_JOINED_OTHER_SERVER = -34;
    static constexpr int32_t LOGIN_EXPIRED = -35;
    static constexpr int32_t NOT_FOUND_CLAN = -36;
    static constexpr int32_t CLAN_PRIVATE = -37;
    static constexpr int32_t CANNOT_DESTROY_CLAN_WITH_MEMBERS = -38;
    static constexpr int32_t ALREADY_JOINED_CLAN = -39;
    static constexpr int32_t NOT_EXIST_MAIL = -40;
    static constexpr int32_t NOT_EXIST_CLAN_SUB_MASTER = -41;
    static constexpr int32_t TOO_MANY_PLAERS_IN_CLAN = -42;
    static constexpr int32_t CHANNEL_FULL = -43;
    static constexpr int32_t MONETIZATION_DISABLED = -44;
    static constexpr int32_t WRONG_NAME = -45;
    static constexpr int32_t WRONG_PASSWORD = -46;
    static constexpr int32_t NOT_FOUND_CHAT = -47;
    static constexpr int32_t NOT_FOUND_USE_MAP_ROOM = -48;
    static constexpr int32_t USE_MAP_ROOM_FULL = -49;
    static constexpr int32_t NOT_USER_MAP_ROOM_MASTER = -50;
    static constexpr int32_t ROOM_FULL = -51;
    static constexpr int32_t NOT_ENOUGH_CARD_MONEY = -52;
    static constexpr int32_t NOT_EXIST_ACHIEVEMENT = -53;
    static constexpr int32_t NOT_ENOUGH_RANK_EXP = -54;
    static constexpr int32_t NOT_ENOUGH_CLAN_LEVEL = -55;
    static constexpr int32_t NOT_ENOUGH_LEVEL = -56;
    static constexpr int32_t NOT_TODAY_ANYMORE = -57;
    static constexpr int32_t CLAN_ATTENDANCE_NOT_TODAY = -58;
    static constexpr int32_t NOT_ENOUGH_TICKET = -59;
    static constexpr int32_t NOT_ENOUGH_CARD_TO_PLAY_SINGLE = -60;
    static constexpr int32_t NOT_ENOUGH_CLAN_MONEY = -61;
    static constexpr int32_t NOT_ENOUGH_TICKET_OR_AD = -62;
    static constexpr int32_t SERVER_INSPECTION = -63;
    static constexpr int32_t ALREADY_CONNECTED_SNS_ID_F = -64;
};
