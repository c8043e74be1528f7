/*
 * Checks when the notice board shows itself, what it remembers between openings, and how its cards
 * are laid out and folded. Notices come from a loopback world server, and event cards from items
 * in the signed-in player's bag whose definitions are put into ResourceManager. The decision to
 * show rests on two pieces of state that outlive a popup: the static shown flag and a stored
 * preference, both reset by the fixture. A test signs in, sets the server's answer and then opens
 * the board with or without force.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "app/core/UtilityTime.h"
#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Preferences.h"
#include "popups/Popup_Notice.h"
#include "ui/Popup_Alert.h"
#include "ui/TextTimeLeft.h"

namespace results_testing {
namespace {

// Holds, as text, the id of the newest notice when the board was closed with the tick on, or "-1"
// when it was closed with the tick off.
constexpr const char* kKey = "Notice_DoNotShowAgain";

// A notice as the world sends it; its title and sub-title follow its id.
struct Notice {
    // Only the id has to be given: {41} is a whole notice with the default text and type.
    std::int64_t id;
    std::string text = "Read me.";
    int type = 0;

    // The strings are derived from the id, so id 3 gives "Notice 3" and "About 3", which the card
    // checks compare against.
    TNotice Record() const {
        TNotice notice;
        notice.id = id;
        notice.type = type;
        notice.name = "Notice " + std::to_string(id);
        notice.subTitle = "About " + std::to_string(id);
        notice.text = text;
        notice.createdAt = 1798329600;  // 2026-12-27
        return notice;
    }
};

// A running event item of the data set, owned by no one yet.
void StoreEventItem(int id, const std::string& name) {
    // The name is pasted into the XML as it stands, so it must hold no markup characters.
    const std::string text = "<Root><Item ID=\"" + std::to_string(id) + "\"><Name>" + name +
                             "</Name><Type>NOTICE</Type><ShortDesc>All week</ShortDesc><Desc>Play and win.</Desc>"
                             "</Item></Root>";
    XmlStreamReader reader(text);
    // The first Read leaves the cursor at the root. The loop goes on to the next element, the
    // Item, because SmartXmlNode is built from the reader's current position.
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    ResourceManager::Get().items.Store(id, std::make_unique<ResourceItem>(SmartXmlNode(reader)));
}

class NoticeTest : public ProgressTest {
protected:
    NoticeTest() {
        // The flag is static and the preference is stored, so either could carry over from an
        // earlier test and keep the board shut.
        Popup_Notice::shown = false;
        engine::Preferences::Get().DeleteKey(kKey);
    }
    ~NoticeTest() override { engine::Preferences::Get().DeleteKey(kKey); }

    // The world answers GetNotices with `notices`.
    void AnswerNotices(std::vector<Notice> notices) {
        // The list is captured by value, because the handler is called long after this function
        // has returned.
        world_.SetHandler([notices](const Packet& request) {
            std::vector<Packet> answer;
            if (request.type != Packet::Type::GetNotices) return answer;
            GetNotices::Result result;
            result.status = 0;
            for (const Notice& notice : notices) result.notices.push_back(notice.Record());
            Packet reply = scene_test::MakePacket(Packet::Type::GetNoticesResult, result);
            reply.id = request.id;
            answer.push_back(std::move(reply));
            return answer;
        });
        // Tests may call this again to change the answer. The handler is then replaced and the
        // open connection kept.
        if (!WorldClient::Get().connected()) WorldClient::Get().Connect("127.0.0.1", world_.port());
        ASSERT_TRUE(FramesUntil([] { return WorldClient::Get().connected(); }));
    }

    // Opens the board and waits until it has shown itself and laid its
    // cards out, or gone.
    engine::Handle<Popup_Notice> Open(bool force) {
        // Kept as a handle, since a board with nothing to show closes itself and may be destroyed
        // while frames are pumped.
        engine::Handle<Popup_Notice> popup(GameManager::Get().ShowPopup<Popup_Notice>());
        EXPECT_TRUE(popup);
        if (!popup) return popup;
        popup->Initialize(force);
        // Either outcome ends the wait: the board gone, or its contents on. The frames after it
        // give the layout time to settle before heights are read.
        EXPECT_TRUE(FramesUntil([&] { return Closed(popup) || popup->contents->ActiveSelf(); }));
        for (int i = 0; i < 4; ++i) Frame();
        return popup;
    }

    // Lets time pass in steps of a tenth of a second. The added half rounds to the nearest whole
    // step: 1 s gives 10.5, cut to 10 frames, and a product that falls just short of a whole
    // number loses no frame.
    void Seconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5f); ++i) Frame(0.1f);
    }

    // A board already destroyed counts as closed, just like one that is hidden.
    static bool Closed(const engine::Handle<Popup_Notice>& popup) { return !popup || popup->IsHidden(); }
    static float Height(const engine::SceneObject& card) { return card.Transform().Size().y; }
};

TEST_F(NoticeTest, TheTickHidesTheBoardUntilANewerNotice) {
    SignIn();
    engine::Preferences::Get().SetString(kKey, "42");
    AnswerNotices({{41}, {42}});
    EXPECT_TRUE(Closed(Open(false)));
    EXPECT_FALSE(WorldClient::Get().connected() && GameManager::Get().isLoading());

    // Clearing the flag stands for a new run of the program; without it the next unforced opening
    // would close whatever the notices were.
    Popup_Notice::shown = false;
    AnswerNotices({{43}, {42}});
    engine::Handle<Popup_Notice> popup = Open(false);
    ASSERT_FALSE(Closed(popup));
    EXPECT_TRUE(popup->contents->ActiveSelf());
    // The tick is still on from the stored 42, although notice 43 was new enough to open the
    // board. Closing with it on moves the stored id up to 43.
    EXPECT_TRUE(popup->isDoNotShowAgain());
    EXPECT_TRUE(popup->checkObj->ActiveSelf());
    popup->OnCancel();
    EXPECT_EQ(engine::Preferences::Get().GetString(kKey), "43");

    // An unforced opening shows once a run; a forced one always asks.
    EXPECT_TRUE(Closed(Open(false)));
    // Notice 43 is now both the stored one and the newest, so a forced opening passes over the
    // stored id as well as the once-a-run flag.
    EXPECT_FALSE(Closed(Open(true)));
}

TEST_F(NoticeTest, ClosingWithTheTickOffForgetsTheStoredNotice) {
    struct Case {
        const char* stored;
        // Whether the board opens with its tick on, which it does only for a stored value that
        // reads as a notice id. "12abc" is rejected as a whole and not read as 12.
        bool tickOn;
    };
    // A stored value that does not read is no notice at all.
    const Case cases[] = {{"42", true}, {"not a number", false}, {"12abc", false}, {"-1", false}};
    SignIn();
    AnswerNotices({{50}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::Preferences::Get().SetString(kKey, c.stored);
        engine::Handle<Popup_Notice> popup = Open(true);
        ASSERT_FALSE(Closed(popup));
        EXPECT_EQ(popup->isDoNotShowAgain(), c.tickOn);
        // OnShowAgain flips the tick. Only the "42" case opens with it on, so after this line it
        // is off in each case and closing stores "-1".
        if (c.tickOn) popup->OnShowAgain();
        EXPECT_FALSE(popup->checkObj->ActiveSelf());
        popup->OnCancel();
        EXPECT_EQ(engine::Preferences::Get().GetString(kKey), "-1");
        Frame();
    }
    // Ticked on from off: the newest notice is kept.
    engine::Handle<Popup_Notice> popup = Open(true);
    // The last round stored "-1", so the tick starts off here and one flip turns it on.
    popup->OnShowAgain();
    popup->OnCancel();
    EXPECT_EQ(engine::Preferences::Get().GetString(kKey), "50");
}

TEST_F(NoticeTest, EventCardsComeFirstAndOnlyTheFirstCardIsUnfolded) {
    StoreEventItem(7881, "Snow Week");
    StoreEventItem(7882, "Lantern Night");
    StoreEventItem(7883, "Ended Fair");
    const double now = Utility::GetTime();
    std::vector<TItem> bag;
    bag.push_back(Item(7881));
    // The cast drops the fraction of a second, which is why the countdown is later compared with
    // the same cast value and a small tolerance.
    bag.back().untilAt = static_cast<std::uint32_t>(now + 3600);
    bag.push_back(Item(7882, 0));  // no count: the count-down shows its end
    bag.back().untilAt = static_cast<std::uint32_t>(now + 7200);
    bag.push_back(Item(7883));
    bag.back().untilAt = static_cast<std::uint32_t>(now - 10);
    SignIn(std::move(bag));
    AnswerNotices({{3, "New cards."}, {2, ""}, {1, "Welcome.", 2}});
    engine::Handle<Popup_Notice> popup = Open(false);
    ASSERT_FALSE(Closed(popup));

    const std::vector<engine::SceneObject*> cards = popup->Cards();
    // Three event items and three notices make five cards, because the item that ended ten seconds
    // ago gets none.
    ASSERT_EQ(cards.size(), 5u);
    std::vector<std::string> titles;
    for (engine::SceneObject* card : cards) titles.push_back(Text(*Utility::Get(*card, "Title"), "Text"));
    EXPECT_EQ(titles, (std::vector<std::string>{"Snow Week", "Lantern Night", "Notice 3", "Notice 2", "Notice 1"}));
    std::vector<bool> unfolded;
    for (engine::SceneObject* card : cards) unfolded.push_back(Popup_Notice::IsUnfolded(*card));
    EXPECT_EQ(unfolded, (std::vector<bool>{true, false, false, false, false}));

    // Event cards count down; notices show their UTC date.
    EXPECT_TRUE(Shown(*cards[0], "LeftTime"));
    EXPECT_FALSE(Shown(*cards[0], "Date"));
    // The countdown aims at the item's own end time, one hour ahead. The second item has a count
    // of 0, and its target is 0 despite an end time two hours ahead.
    EXPECT_NEAR(Utility::Get(*cards[0], "LeftTime")->GetComponentInChildren<TextTimeLeft>()->TargetTimeAt(),
                static_cast<double>(static_cast<std::uint32_t>(now + 3600)), 0.5);
    EXPECT_DOUBLE_EQ(Utility::Get(*cards[1], "LeftTime")->GetComponentInChildren<TextTimeLeft>()->TargetTimeAt(), 0);
    EXPECT_FALSE(Shown(*cards[2], "LeftTime"));
    EXPECT_EQ(Text(*Utility::Get(*cards[2], "Date"), "Text"), "2026-12-27");
    EXPECT_EQ(Text(*cards[2], "SubTitle"), "About 3");
    // Header icons by type: update, none.
    EXPECT_TRUE(Shown(*Utility::Get(*cards[2], "Title"), "Icon"));
    EXPECT_FALSE(Shown(*Utility::Get(*cards[4], "Title"), "Icon"));
    // A notice without a picture has none.
    EXPECT_FALSE(Shown(*cards[2], "Image"));

    // A notice without a description cannot fold and stays at the folded height.
    EXPECT_FALSE(Shown(*cards[3], "HideButton"));
    EXPECT_FALSE(Shown(*cards[3], "Desc"));
    EXPECT_LT(Height(*cards[3]), Height(*cards[0]));
    const float foldedOfEmpty = Height(*cards[3]);

    // Tapping a folded card unfolds it; tapping again folds it back.
    const float folded = Height(*cards[2]);
    // A card that could unfold is as tall, while folded, as one that has nothing to unfold.
    EXPECT_FLOAT_EQ(folded, foldedOfEmpty);
    cards[2]->GetComponent<AnimatedButton>()->InvokeOnClickAction();
    // The folded state flips within the tap, while the height and the description's alpha take
    // time to follow; hence the second that passes before they are read.
    EXPECT_TRUE(Popup_Notice::IsUnfolded(*cards[2]));
    Seconds(1);
    EXPECT_GT(Height(*cards[2]), folded);
    EXPECT_FLOAT_EQ(Utility::Get<engine::Label>(*cards[2], "Desc")->color.a, 1.0f);
    // Folding goes through the HideButton inside the card, not through the button of the card
    // itself that unfolded it.
    Button(*cards[2], "HideButton").InvokeOnClickAction();
    EXPECT_FALSE(Popup_Notice::IsUnfolded(*cards[2]));
    Seconds(1);
    EXPECT_FLOAT_EQ(Height(*cards[2]), folded);
    EXPECT_FLOAT_EQ(Utility::Get<engine::Label>(*cards[2], "Desc")->color.a, 0.0f);
}

TEST_F(NoticeTest, WithNothingToShowTheBoardCloses) {
    SignIn();
    AnswerNotices({});
    engine::Handle<Popup_Notice> unforced = Open(false);
    EXPECT_TRUE(Closed(unforced));
    // The board was not asked for by the player, so it leaves without a word. The forced opening
    // below explains itself with an alert.
    EXPECT_FALSE(GameManager::Get().GetPopup<Popup_Alert>());
    EXPECT_FALSE(GameManager::Get().isLoading());

    engine::Handle<Popup_Notice> forced = Open(true);
    EXPECT_TRUE(Closed(forced));
    Popup_Alert* alert = GameManager::Get().GetPopup<Popup_Alert>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->txtDesc->text, "There are no notices.");
    alert->Hide();

    // Event cards alone keep the board open.
    StoreEventItem(7881, "Snow Week");
    std::vector<TItem> bag;
    bag.push_back(Item(7881));
    bag.back().untilAt = static_cast<std::uint32_t>(Utility::GetTime() + 3600);
    // Signing in again replaces the bag. The server still answers with no notices, so the one card
    // can only come from the event item.
    SignIn(std::move(bag));
    engine::Handle<Popup_Notice> events = Open(true);
    ASSERT_FALSE(Closed(events));
    EXPECT_EQ(events->Cards().size(), 1u);
}

TEST_F(NoticeTest, NoAnswerReadsAsNoNotices) {
    SignIn();
    // Not connected: the request is answered with nothing at once.
    engine::Handle<Popup_Notice> popup(GameManager::Get().ShowPopup<Popup_Notice>());
    ASSERT_TRUE(popup);
    popup->Initialize(true);
    ASSERT_TRUE(FramesUntil([&] { return Closed(popup); }));
    EXPECT_FALSE(GameManager::Get().isLoading());
    // A missing answer ends a forced opening the same way as an empty list does: board closed,
    // loading over and the alert on show.
    EXPECT_NE(GameManager::Get().GetPopup<Popup_Alert>(), nullptr);
}

}  // namespace
}  // namespace results_testing
