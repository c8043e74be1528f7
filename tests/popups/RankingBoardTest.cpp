/*
 * Runs the ranking popup against a small web server on the local machine and checks what it asks
 * for and what it does with good, bad, late and missing answers. The fixture points the popup at
 * the server, whose route returns whatever board text the test last set and can hold one tab's
 * answer back. That text and the hold are shared between the test and the server's handler, so a
 * mutex guards them. Tests change the answer first, trigger a request, then run frames until it
 * has been taken. A last test covers the cell of the team editor.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "platform/PlatformManager.h"
#include "platform/WebRequest.h"
#include "popups/Popup_EditTeam.h"
#include "popups/Popup_Ranking.h"
#include "update_server/UpdateServer.h"

namespace results_testing {
namespace {

// Builds a board whose three players differ on purpose: kills as a number and as text, points as
// text and as a fraction, and a last player with neither name nor score. The arguments are pasted
// in unescaped, so the name must hold no quotes and the columns must be a JSON array.
std::string Board(const std::string& firstName, const std::string& columns = R"(["Rank", "Player", "Kills", "Reward"])") {
    return R"({"columns": )" + columns + R"(, "players": [
        {"level": 12, "name": ")" + firstName + R"(", "kills": 4200, "points": "500 rubies", "id": 9001},
        {"name": "Me", "kills": "3,000", "points": 12.5, "id": 7},
        {"level": 3, "id": 12345678901234}]})";
}

class RankingBoardTest : public ProgressTest {
protected:
    RankingBoardTest() {
        Popup_Ranking::SetBaseUrl("http://127.0.0.1:" + std::to_string(web_.port()));
        // The body is copied before any waiting, so a held request answers with the text that was
        // set when it came in, even if the test has set another since. Waiting gives up the mutex,
        // which lets the test and other requests go on.
        web_.SetRoute("/ranking.php", [this](const std::string& query) {
            std::unique_lock lock(mutex_);
            const std::string body = answer_;
            // A held tab waits until the test lets it go.
            if (query.starts_with("tab=" + std::to_string(heldTab_) + "&")) {
                released_.wait(lock, [this] { return released || stopping_; });
            }
            return body;
        });
    }
    // A handler still waiting is woken first, as nothing else would end its wait if the test never
    // released it. The popups then close while the server still exists, and the static address is
    // reset last so that later tests do not inherit it.
    ~RankingBoardTest() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
        Popup_Ranking::SetBaseUrl(std::nullopt);
    }

    void Answer(std::string body) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(body);
    }
    void Hold(int tab) {
        // Setting the tab and clearing the flag under one lock keeps a handler from seeing half of
        // the change. An earlier release does not carry over to a new hold.
        std::lock_guard lock(mutex_);
        heldTab_ = tab;
        released = false;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released = true;
        }
        released_.notify_all();
    }

    Popup_Ranking* Open() {
        auto* popup = GameManager::Get().ShowPopup<Popup_Ranking>();
        EXPECT_NE(popup, nullptr);
        return popup;
    }
    // Frames until the server has had `count` requests and the client has
    // taken every answer.
    bool Answered(std::size_t count) {
        // Both conditions are needed: a request reaches the server before its answer is taken, and
        // the loading indicator may be off before the request is sent. The count covers the whole
        // test, so callers note the number before they trigger a new one.
        return FramesUntil([&] { return web_.Requests().size() >= count && !GameManager::Get().isLoading(); });
    }
    std::vector<std::string> Queries() const {
        std::vector<std::string> queries;
        for (const auto& request : web_.Requests()) queries.push_back(request.path + "?" + request.query);
        return queries;
    }
    static std::vector<std::string> Column(const Popup_Ranking& popup, const char* name) {
        std::vector<std::string> texts;
        for (engine::SceneObject* row : popup.table->cells()) texts.push_back(Text(*row, name));
        return texts;
    }

    loopback::UpdateServer web_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::string answer_ = Board("Aria");
    // No tab has the number -1, so nothing is held until a test asks for it.
    int heldTab_ = -1;
    bool released = false;
    bool stopping_ = false;
};

TEST(RankingPathTest, OnlyTheLanguageIsPercentEncoded) {
    // Letters, digits and - _ . ~ stay as they are, and other characters become one escape per
    // UTF-8 byte, so the three Korean letters give nine. Escaping & and = keeps a language text
    // from adding a second tab parameter.
    const std::pair<std::pair<int, std::string>, std::string> cases[] = {
        {{0, "English"}, "/ranking.php?tab=0&language=English"},
        {{2, "Korean"}, "/ranking.php?tab=2&language=Korean"},
        {{1, "zh-Hant_TW.x~"}, "/ranking.php?tab=1&language=zh-Hant_TW.x~"},
        {{1, "a b&tab=9"}, "/ranking.php?tab=1&language=a%20b%26tab%3D9"},
        {{0, "한국어"}, "/ranking.php?tab=0&language=%ED%95%9C%EA%B5%AD%EC%96%B4"},
        {{3, ""}, "/ranking.php?tab=3&language="},
    };
    for (const auto& [in, path] : cases) EXPECT_EQ(Popup_Ranking::RankingPath(in.first, in.second), path);
}

TEST_F(RankingBoardTest, EachTabAsksForItsBoardAndFillsTheRows) {
    SignIn();
    Popup_Ranking* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Answered(1));
    // The part before the language, "/ranking.php?tab=0&language=", is 28 characters long, so the
    // cut leaves the encoded language alone. This holds while the tab number has one digit.
    const std::string language = Popup_Ranking::RankingPath(0, PlatformManager::GetLanguage()).substr(28);
    EXPECT_EQ(Queries().front(), "/ranking.php?tab=0&language=" + language);
    for (const auto& request : web_.Requests()) EXPECT_EQ(request.path, "/ranking.php");

    // The board carries no rank field, so the numbers follow the order of the players.
    EXPECT_EQ(Column(*popup, "Rank"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column(*popup, "Name"), (std::vector<std::string>{"Aria", "Me", ""}));
    // A number and a text are both accepted, the text keeps its own comma, and a missing value
    // leaves the label empty.
    EXPECT_EQ(Column(*popup, "Score"), (std::vector<std::string>{"4200", "3,000", ""}));
    EXPECT_EQ(Column(*popup, "Reward"), (std::vector<std::string>{"500 rubies", "12.5", ""}));
    const std::vector<engine::SceneObject*> rows = popup->table->cells();
    // The second player has no level and gets no medal; the third has one and gets it even without
    // a name.
    EXPECT_EQ((std::vector<bool>{Shown(*rows[0], "Medal"), Shown(*rows[1], "Medal"), Shown(*rows[2], "Medal")}),
              (std::vector<bool>{true, false, true}));
    EXPECT_EQ((std::vector<bool>{Shown(*rows[0], "Mine"), Shown(*rows[1], "Mine"), Shown(*rows[2], "Mine")}),
              (std::vector<bool>{false, true, false}));
    // The id does not fit in 32 bits, so it would come back changed if it were narrowed anywhere
    // on the way.
    EXPECT_EQ(popup->Rows()[2].id, 12345678901234);
    EXPECT_EQ(Text(popup->txtDesc), "The best players of the season.");
    EXPECT_EQ(Text(popup->txtColumns[1]), "Player");

    // The third tab: tab number 2, and the description whose key holds 3.
    Answer(Board("Weekly", R"(["#", "Who"])"));
    const std::size_t before = web_.Requests().size();
    popup->tabBar->SetSelected(2);
    ASSERT_TRUE(Answered(before + 1));
    EXPECT_EQ(Queries().back(), "/ranking.php?tab=2&language=" + language);
    EXPECT_EQ(Text(popup->txtDesc), "The best players of the week.");
    EXPECT_EQ(Column(*popup, "Name").front(), "Weekly");
    // Fewer headings than heading texts: the rest are empty.
    EXPECT_EQ(Text(popup->txtColumns[0]), "#");
    EXPECT_EQ(Text(popup->txtColumns[1]), "Who");
    EXPECT_EQ(Text(popup->txtColumns[2]), "");
    EXPECT_EQ(Text(popup->txtColumns[3]), "");
}

TEST_F(RankingBoardTest, AFailedOrUnreadableAnswerLeavesTheBoardAsItWas) {
    SignIn();
    Popup_Ranking* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Answered(1));
    ASSERT_EQ(Column(*popup, "Name").front(), "Aria");

    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // The server error carries a perfectly readable board, so only its status can keep that board
    // off the screen. The nested case is well-formed JSON that is 200 arrays deep. A status of 0
    // means that no fault is set.
    const Case cases[] = {
        {"a server error", Board("Error page"), 500},
        {"no JSON", "<html>busy</html>", 0},
        {"no object", "[1, 2, 3]", 0},
        {"nested too deep", std::string(200, '[') + std::string(200, ']'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.body);
        // Takes away the fault of the case before; otherwise the 500 would hide how the later
        // bodies are handled.
        web_.ClearFaults();
        if (c.status != 0) web_.SetFault("ranking.php", {.status = c.status});
        const std::size_t before = web_.Requests().size();
        popup->Refresh();
        ASSERT_TRUE(Answered(before + 1));
        EXPECT_EQ(Column(*popup, "Name").front(), "Aria");
        EXPECT_EQ(Text(popup->txtDesc), "The best players of the season.");
    }

    // A service that cannot be reached only hides the loading indicator.
    Popup_Ranking::SetBaseUrl("http://127.0.0.1:1");
    popup->Refresh();
    EXPECT_TRUE(GameManager::Get().isLoading());
    // No request reaches the test's server here, so the wait is on the loading indicator alone.
    ASSERT_TRUE(FramesUntil([] { return !GameManager::Get().isLoading(); }));
    EXPECT_EQ(Column(*popup, "Name").front(), "Aria");
}

TEST_F(RankingBoardTest, OnlyTheLatestRequestFillsTheBoard) {
    SignIn();
    Popup_Ranking* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Answered(1));

    // The clans' board is slow; the player moves on to the weekly one,
    // which answers first.
    Hold(1);
    Answer(Board("Clan board"));
    popup->tabBar->SetSelected(1);
    // The slow request must have arrived before the answer is changed, or it would carry the
    // weekly board and the test could not tell the two apart.
    ASSERT_TRUE(FramesUntil([&] { return web_.Requests().back().query.starts_with("tab=1"); }));
    Answer(Board("Weekly board"));
    popup->tabBar->SetSelected(2);
    ASSERT_TRUE(FramesUntil([&] { return Column(*popup, "Name").front() == "Weekly board"; }));

    // The late answer is dropped; its end still takes the loading indicator
    // away, which tells when it came.
    GameManager::Get().ShowLoading();
    Release();
    ASSERT_TRUE(FramesUntil([] { return !GameManager::Get().isLoading(); }));
    EXPECT_EQ(Column(*popup, "Name").front(), "Weekly board");
    EXPECT_EQ(Text(popup->txtDesc), "The best players of the week.");
}

TEST_F(RankingBoardTest, ClosingMidRequestTakesTheLoadingIndicatorAway) {
    SignIn();
    // Opening the popup already asks for tab 0, so the hold has to come first.
    Hold(0);
    // The handle turns false once the popup is destroyed, so the loop below can watch for that
    // without touching a dead object.
    engine::Handle<Popup_Ranking> popup(Open());
    ASSERT_TRUE(FramesUntil([&] { return !web_.Requests().empty(); }));
    EXPECT_TRUE(GameManager::Get().isLoading());
    popup->OnCancel();
    ASSERT_TRUE(FramesUntil([&] { return !popup; }));
    // The answer is still held at this point, so it was the closing that took the indicator away.
    EXPECT_FALSE(GameManager::Get().isLoading());
}

}  // namespace
}  // namespace results_testing

namespace results_testing {
namespace {

TEST_F(ProgressTest, TheTeamEditorsCellShowsTheItemsNamePictureAndAttack) {
    SignIn();
    // Opened by its name, the popup comes back as a base type, and the cast gives null if it is of
    // another kind.
    auto* popup = dynamic_cast<Popup_EditTeam*>(GameManager::Get().ShowPopup("Popup_EditTeam"));
    ASSERT_NE(popup, nullptr);
    Frame();
    ASSERT_FALSE(popup->teamCells.empty());
    Popup_EditTeam_Cell& cell = *popup->teamCells.front();
    cell.Refresh(Item(7702));
    EXPECT_EQ(cell.titem().dataID, 7702);
    EXPECT_EQ(Text(cell.txtName), "Arrow");
    EXPECT_EQ(Text(cell.txtAttackPower), "5");
    cell.Refresh(Item(424242));  // no such item: nothing to show
    EXPECT_EQ(Text(cell.txtName), "");
    EXPECT_EQ(Text(cell.txtAttackPower), "");
    // The cell showed an item just before, so this also proves that the old picture does not
    // linger.
    EXPECT_FALSE(cell.imgIcon->Enabled());
    // Nothing fills the list.
    EXPECT_EQ(popup->table->Count(), 0);
}

}  // namespace
}  // namespace results_testing
