/*
 * Keeps a sign-in streak in the player's stored record and serves the attendance push and a fixed
 * list of notices. SignedIn works out the streak and leaves at most one push in pending_, which
 * TakeAttendance hands over later, with mutex_ guarding that hand-over. The notices hold no state
 * and are built afresh for each request.
 */
#include "devworld/Bulletin.h"

#include "net/schema/UtilityPacket.h"
#include "net/schema/StatusCode.h"

#include <chrono>
#include <utility>

namespace devworld {

namespace {

constexpr std::uint32_t kDay = 86400;

TNotice Notice(std::int64_t id, int type, std::string name, std::string subTitle, std::string text,
               std::uint32_t daysAgo, std::string imagePath = {}) {
    TNotice notice;
    notice.id = id;
    notice.type = type;
    notice.name = std::move(name);
    notice.subTitle = std::move(subTitle);
    notice.text = std::move(text);
    // Dated from midnight UTC, so a notice keeps one time all day and moves along with the
    // calendar: daysAgo 3 on day 20000 gives 19997 * 86400.
    notice.createdAt = static_cast<std::uint32_t>(Bulletin::Today() * kDay) - daysAgo * kDay;
    notice.imagePath = std::move(imagePath);
    return notice;
}

}  // namespace

std::int64_t Bulletin::Today() {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return now.count() / kDay;
}

void Bulletin::SignedIn(PlayerStore& store, const std::string& snsID, std::int64_t day) {
    int dayContinued = 0;
    store.Update(snsID, [&](nlohmann::json& record) {
        const std::int64_t last = record.value("attendanceDay", std::int64_t{-1});
        if (last == day) return;
        const int streak = record.value("dayContinued", 0);
        // Day 6 followed by the next day gives 7; after 7, or after a gap, the streak is 1 again.
        // A repeat sign-in has returned above with dayContinued still 0, which below means no
        // push.
        dayContinued = last == day - 1 && streak < kCardDays ? streak + 1 : 1;
        record["attendanceDay"] = day;
        record["dayContinued"] = dayContinued;
    });
    std::lock_guard lock(mutex_);
    // Cleared even when nothing new is due, so a push that was not taken does not outlive the next
    // sign-in.
    pending_.clear();
    if (dayContinued == 0) return;
    ShowEventAttendance attendance;
    attendance.dayContinued = dayContinued;
    Packet push;
    push.type = Packet::Type::ShowEventAttendance;
    Utility::AppendValue(push, attendance);
    pending_.push_back(std::move(push));
}

std::vector<Packet> Bulletin::TakeAttendance() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
}

std::vector<TNotice> Bulletin::Notices() {
    std::vector<TNotice> notices;
    notices.push_back(Notice(3, 1, "Winter Festival", "Double rewards all week",
                             "Every co-op match pays twice its coins until Sunday.\nSee you on the board!", 0,
                             "Units/Items/item_10000_open.png"));
    notices.push_back(Notice(2, 0, "Update 1.2", "New cards and balance changes",
                             "Three new cards join the collection, and the boss waves come a little later.", 3));
    notices.push_back(Notice(1, 2, "Welcome", "", "", 10));
    return notices;
}

std::vector<Packet> Bulletin::AnswerNotices(const Packet& request) {
    GetNotices::Result result;
    result.status = StatusCode::SUCCESS;
    result.notices = Notices();
    Packet reply;
    reply.id = request.id;
    reply.type = Packet::Type::GetNoticesResult;
    Utility::AppendValue(reply, result);
    std::vector<Packet> answer;
    answer.push_back(std::move(reply));
    return answer;
}

}  // namespace devworld
