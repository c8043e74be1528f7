#pragma once

#include "devworld/PlayerStore.h"
#include "net/schema/WireMessages.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace devworld {

// The daily attendance and the notice board of the development world.
// Attendance is kept in the player's record ("attendanceDay", the UTC day
// number of the last day attended, and "dayContinued"): the first sign-in
// of a day moves the streak one on, or back to day 1 after a missed day or
// past the card's last day, and the attendance push waits for the lobby's
// first request, as the lobby is not there yet when the sign-in answer
// goes. Thread-safe.
class Bulletin {
public:
    static constexpr int kCardDays = 7;

    // Counts the sign-in of that day (days since 1970-01-01 UTC).
    void SignedIn(PlayerStore& store, const std::string& snsID, std::int64_t day);
    // The attendance push of the last sign-in, once; none when the day was
    // already attended.
    std::vector<Packet> TakeAttendance();

    // The answer to GetNotices: the development run's notices, newest first.
    static std::vector<Packet> AnswerNotices(const Packet& request);
    static std::vector<TNotice> Notices();
    // Today as SignedIn counts it.
    static std::int64_t Today();

private:
    std::mutex mutex_;
    std::vector<Packet> pending_;
};

}  // namespace devworld
