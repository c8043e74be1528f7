/*
 * Runs the mailbox popup against a scripted loopback server whose mails live in one shared box. A
 * test fills the box and then opens the popup, which asks for the list; a read removes mails from
 * the box and returns their items, and after a successful read the popup asks for the list again.
 * Filling has to come before opening, because the popup shows what the box held when its request
 * was answered. The server's thread and the test both touch the box, so access to it goes through
 * its mutex.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "data/ItemIDs.h"
#include "data/ResourceItem.h"
#include "engine/widgets/Image.h"
#include "popups/Popup_GotItems.h"
#include "popups/Popup_GotItems_Simple.h"
#include "social/Popup_Mailbox.h"
#include "ui/AnimatedButton.h"
#include "ui/UITableView.h"

namespace menus_testing {
namespace {

// Mails with a text; dataID 0 is a mail without an item.
TMail Mail(std::int64_t id, const std::string& text, std::int32_t dataID, std::int32_t count = 1) {
    TMail mail;
    mail.id = id;
    mail.text = text;
    // For dataID 0 the item pointer stays null, which is how the read handler below knows that
    // there is nothing to grant.
    if (dataID != 0) mail.item = std::make_unique<TItem>(Item(dataID, count));
    return mail;
}

// A server mailbox: the list is what is left; a read takes one mail (or
// all for -1) and grants its items.
class MailboxTest : public MenusTest {
protected:
    // Both handlers run on the server's thread and hold their own shared_ptr to the box instead of
    // `this`, so a late request can't reach a destroyed fixture. The badge starts as true so that
    // a test expecting HasNew() to be false sees a change made by the popup.
    MailboxTest() {
        SignIn();
        GameManager::Get().loginResult->badgeNewMails = true;
        AnswerWith(Packet::Type::GetMailbox, [box = box_](const Packet& request) {
            GetMailbox::Result list;
            {
                // Held only while the mails are copied; they stay in the box, since fetching the
                // list takes nothing from it.
                std::lock_guard lock(box->mutex);
                for (const TMail& mail : box->mails) list.mails.push_back(CopyRecord(mail));
            }
            return One(request, Packet::Type::GetMailboxResult, list);
        });
        AnswerWith(Packet::Type::ReadMail, [box = box_](const Packet& request) {
            const std::int64_t id = Utility::Get<ReadMail>(request)->mailID;
            ReadMail::Result result;
            // Held to the end of the handler, so the status check and the removal form one step
            // against Fill and the list request.
            std::lock_guard lock(box->mutex);
            result.status = box->readStatus;
            result.message = box->readStatus < 0 ? "Already taken." : "";
            // A negative status leaves the box as it was and sends only the message, so a failed
            // read can be told from an empty grant.
            if (box->readStatus >= 0) {
                // The predicate also collects the rewards while it decides what to erase. With
                // mails 1, 2 and 3 and id 3, the first two return false and stay; the third is
                // erased, and its item is added only if it has one. With kAllMails the id test is
                // skipped and each mail goes.
                std::erase_if(box->mails, [&](const TMail& mail) {
                    if (id != Popup_Mailbox::kAllMails && mail.id != id) return false;
                    if (mail.item) result.addItems.push_back(Item(mail.item->dataID, mail.item->count));
                    return true;
                });
            }
            return One(request, Packet::Type::ReadMailResult, result);
        });
    }

    static std::vector<Packet> One(const Packet& request, Packet::Type type, const WireObject& body) {
        Packet reply;
        // The reply repeats the request's id so that the client can match the two.
        reply.id = request.id;
        reply.type = type;
        Utility::AppendValue(reply, body);
        std::vector<Packet> packets;
        packets.push_back(std::move(reply));
        return packets;
    }

    // Replaces the whole box and sets the outcome of later reads: 0 lets them succeed, a negative
    // status makes them fail.
    void Fill(std::vector<TMail> mails, int readStatus = 0) {
        std::lock_guard lock(box_->mutex);
        box_->mails = std::move(mails);
        box_->readStatus = readStatus;
    }

    // Returns once the first list has arrived and been handled, so rows can be read at once. Null
    // is reported here but still returned, so callers assert on it before use.
    Popup_Mailbox* Open() {
        auto* box = GameManager::Get().ShowPopup<Popup_Mailbox>();
        EXPECT_NE(box, nullptr);
        if (box != nullptr) {
            EXPECT_TRUE(AfterRequests(Packet::Type::GetMailbox, 1));
        }
        return box;
    }

    // Rows follow the order of the mails in the box; at() throws if the index is past the last
    // cell.
    engine::SceneObject& Row(Popup_Mailbox& box, std::size_t index) { return *box.table->cells().at(index); }

    struct Box {
        std::mutex mutex;
        std::vector<TMail> mails;
        int readStatus = 0;
    };
    // The default initializer runs before the constructor's body, so the pointer is already set
    // when the handlers copy it.
    std::shared_ptr<Box> box_ = std::make_shared<Box>();
};

TEST_F(MailboxTest, EachMailShowsItsTextAndRewardAndAMailWithoutAnItemOnlyItsText) {
    std::vector<TMail> mails;
    mails.push_back(Mail(1, "Welcome", ItemIDs::COIN, 500));
    mails.push_back(Mail(2, "Mystery", 987654, 3));
    mails.push_back(Mail(3, "Maintenance tonight", 0));
    Fill(std::move(mails));
    Popup_Mailbox* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->contents->ActiveSelf());
    EXPECT_TRUE(box->btReceiveAll->interactable());
    ASSERT_EQ(box->table->cells().size(), 3u);

    struct Expected {
        const char* name;
        std::string reward;
        bool icon;
    };
    // The name comes from the loaded definitions, so the expected text follows the data rather
    // than a fixed word.
    const std::string coins = ResourceItem::Get(ItemIDs::COIN)->name.value_or("");
    const Expected expected[] = {
        {"Welcome", coins + " x500", true},
        {"Mystery", " x3", false},  // no definition: no icon, only the count
        {"Maintenance tonight", "", false},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        engine::SceneObject& row = Row(*box, i);
        EXPECT_EQ(Text(row, "Name"), expected[i].name);
        EXPECT_EQ(Text(row, "RewardName"), expected[i].reward);
        EXPECT_EQ(Utility::Get<engine::Image>(row, "RewardIcon")->Enabled(), expected[i].icon);
    }
    EXPECT_TRUE(Popup_Mailbox::HasNew());

    // The mail without an item is still collected by its button.
    Utility::Get<AnimatedButton>(Row(*box, 2), "Complete")->InvokeOnClickAction();
    // The first list request came from opening the popup, so the second can only follow the read.
    ASSERT_TRUE(AfterRequests(Packet::Type::GetMailbox, 2));
    ASSERT_TRUE(FramesUntil([&] { return box->table->Count() == 2; })) << "the list is fetched again";
    const std::vector<ReadMail> reads = Sent<ReadMail>(Packet::Type::ReadMail);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].mailID, 3);
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_GotItems_Simple>(), nullptr) << "nothing granted, nothing revealed";
}

TEST_F(MailboxTest, AnEmptyMailboxDisablesReceiveAllAndClearsTheBadge) {
    Popup_Mailbox* box = Open();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->contents->ActiveSelf());
    EXPECT_EQ(box->table->Count(), 0);
    EXPECT_FALSE(box->btReceiveAll->interactable());
    EXPECT_FALSE(Popup_Mailbox::HasNew());
}

// Follows three mails down to none: reading the first leaves two, so the badge stays on; reading
// all takes the other two and the badge goes off.
TEST_F(MailboxTest, OneMailIsRevealedAsAListAndAllAsABoxEachFetchingTheListAgain) {
    std::vector<TMail> mails;
    mails.push_back(Mail(1, "Coins", ItemIDs::COIN, 500));
    mails.push_back(Mail(2, "Rubies", ItemIDs::RUBY, 30));
    mails.push_back(Mail(3, "A card", ItemIDs::CARD_1001, 2));
    Fill(std::move(mails));
    Popup_Mailbox* box = Open();
    ASSERT_NE(box, nullptr);

    Utility::Get<AnimatedButton>(Row(*box, 0), "Complete")->InvokeOnClickAction();
    ASSERT_TRUE(AfterRequests(Packet::Type::GetMailbox, 2));
    ASSERT_TRUE(FramesUntil([&] { return box->table->Count() == 2; }));
    EXPECT_NE(GameManager::Get().GetPopup<Popup_GotItems_Simple>(), nullptr);
    EXPECT_EQ(GameManager::Get().GetPopup<Popup_GotItems>(), nullptr);
    EXPECT_TRUE(Popup_Mailbox::HasNew());
    GameManager::Get().HideAllPopups<Popup_GotItems_Simple>();

    box->OnReadAll();
    ASSERT_TRUE(AfterRequests(Packet::Type::GetMailbox, 3));
    const std::vector<ReadMail> reads = Sent<ReadMail>(Packet::Type::ReadMail);
    ASSERT_EQ(reads.size(), 2u);
    // Requests are kept in order of arrival, so index 0 is the single read and index 1 the read of
    // all.
    EXPECT_EQ(reads[1].mailID, Popup_Mailbox::kAllMails);
    Popup_GotItems* reveal = GameManager::Get().GetPopup<Popup_GotItems>();
    ASSERT_NE(reveal, nullptr) << "every reward at once in the box reveal";
    ASSERT_TRUE(FramesUntil([&] { return box->table->Count() == 0; }));
    EXPECT_FALSE(box->btReceiveAll->interactable());
    EXPECT_FALSE(Popup_Mailbox::HasNew());
}

TEST_F(MailboxTest, AFailedCollectionShowsTheMessageAndDoesNotFetchAgain) {
    std::vector<TMail> mails;
    mails.push_back(Mail(1, "Coins", ItemIDs::COIN, 500));
    Fill(std::move(mails), -1);
    Popup_Mailbox* box = Open();
    ASSERT_NE(box, nullptr);
    box->OnReadAll();
    // Waits on the read itself, as no second list request is expected that could be waited for.
    ASSERT_TRUE(AfterRequests(Packet::Type::ReadMail, 1));
    EXPECT_EQ(AlertText(), "Already taken.");
    EXPECT_EQ(SentCount(Packet::Type::GetMailbox), 1u);
    EXPECT_TRUE(Popup_Mailbox::HasNew());
    // The failing status erased nothing on the server, and the popup still shows the row it had
    // before the attempt.
    EXPECT_EQ(box->table->Count(), 1);
}

}  // namespace
}  // namespace menus_testing
