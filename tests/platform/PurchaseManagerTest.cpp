/*
 * Follows a purchase from the request through the store to the server's answer, and checks that it
 * stays pending with the store until the server answers 0. The scripted store answers in a frame,
 * the manager then hands the purchase to the test host, and the test plays the server by calling
 * the stored answer. The store belongs to the test's services and outlives the manager, so
 * destroying the manager imitates a restart with purchases left over. The last request is held in
 * statics that survive this, and the tests clear them where a new process would start empty.
 */
#include "platform/PurchaseManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/ResourceItem.h"
#include "data/ResourceManager.h"
#include "data/SmartXmlNode.h"
#include "data/XmlStreamReader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "PlatformTestSupport.h"

namespace {

using platform_test::Frame;
using platform_test::ScriptedServicesScope;
using platform_test::TestHost;

// Definitions are never removed from the shared store, so every test
// below uses these ids and store ids only.
const ResourceItem& Item(std::int32_t id, std::int32_t realPrice, std::optional<std::string> androidID,
                         bool subscription = false) {
    // The XML carries the id alone; the other fields are set directly below, so the tests don't
    // depend on how the rest of an item is read.
    const std::string text = "<Root><Item ID=\"" + std::to_string(id) + "\"/></Root>";
    XmlStreamReader reader(text);
    reader.Read();
    while (reader.Read() && reader.nodeType() != XmlStreamReader::NodeType::Element) {
    }
    auto item = std::make_unique<ResourceItem>(SmartXmlNode(reader));
    item->realPrice = realPrice;
    item->androidID = std::move(androidID);
    if (subscription) item->tags.insert(Tag::SUBSCRIPTION);
    ResourceManager::Get().items.Store(id, std::move(item));
    // The store has taken ownership and the local pointer is empty, so the item is looked up
    // again. The reference points into the shared store.
    return *ResourceManager::Get().GetItemByID(id);
}

scripted::Script OpenStore() {
    scripted::Script script;
    script.store.initFails = false;
    script.store.receipt = "receipt-1";
    // The price text uses a different won sign from the one PurchaseManager puts before a price it
    // works out itself, so a test can tell where a price came from. The second product is known to
    // the store but not for sale, and test.pass is left out on purpose of neither: it simply isn't
    // listed.
    script.store.products = {{"test.ruby", true, "₩1,100", "KRW", 1100}, {"test.closed", false, "", "KRW", 0}};
    return script;
}

class PurchaseManagerTest : public ::testing::Test {
protected:
    PurchaseManagerTest() {
        // The items cover the cases that matter: two that share a store id, a subscription, one
        // that costs nothing, one without a price or store id, and one the store won't sell.
        ruby_ = &Item(99001, 11, "test.ruby");
        rubyTwin_ = &Item(99002, 11, "test.ruby");
        pass_ = &Item(99003, 99, "test.pass", true);
        free_ = &Item(99004, 0, "test.free");
        unsold_ = &Item(99005, -1, std::nullopt);
        closed_ = &Item(99006, 12, "test.closed");
        // Both are static and outlast the manager, so they would carry over from the test before.
        PurchaseManager::lastArgs.reset();
        PurchaseManager::lastPurchaseItemID = 0;
    }
    // The test's services are gone by now, but engine_ and host_ still live while this body runs,
    // and Restart needs the engine for its frame.
    ~PurchaseManagerTest() override { Restart(); }

    // The process ends: the manager goes, the store keeps what it holds.
    void Restart() {
        PurchaseManager::Get().Owner().Destroy();
        Frame(engine_);
    }
    // Starts the store and lets it answer.
    PurchaseManager& Started() {
        PurchaseManager::Init(false);
        Frame(engine_);
        return PurchaseManager::Get();
    }
    void Buy(const ResourceItem& item) {
        PurchaseManager::RequestPurchase(item);
        Frame(engine_);
    }
    // Counts in the list of events the host has heard since the test began; it isn't cleared by
    // Restart.
    std::size_t Count(GameEventType type) const { return std::count(host_.raised.begin(), host_.raised.end(), type); }

    engine::Engine engine_;
    TestHost host_;
    const ResourceItem* ruby_;
    const ResourceItem* rubyTwin_;
    const ResourceItem* pass_;
    const ResourceItem* free_;
    const ResourceItem* unsold_;
    const ResourceItem* closed_;
};

TEST_F(PurchaseManagerTest, RegistersEachStoreIdOnceOfTheItemsSoldForMoneyAndOnlyOnce) {
    ScriptedServicesScope services(OpenStore());
    Started();
    const auto& registered = services.store->registered;
    auto count = [&](const std::string& id) {
        return std::count_if(registered.begin(), registered.end(), [&](const auto& p) { return p.id == id; });
    };
    // Two items sell test.ruby, yet the store is told of it once. An item with a price of 0 isn't
    // sold through the store and is left out.
    EXPECT_EQ(count("test.ruby"), 1);
    EXPECT_EQ(count("test.free"), 0);
    const auto pass = std::find_if(registered.begin(), registered.end(), [](const auto& p) { return p.id == "test.pass"; });
    ASSERT_NE(pass, registered.end());
    EXPECT_TRUE(pass->subscription);

    // Cleared so that a repeated registration would show. A second Init, even with the other
    // argument, must leave the list empty.
    services.store->registered.clear();
    PurchaseManager::Init(true);
    Frame(engine_);
    EXPECT_TRUE(services.store->registered.empty());
}

TEST_F(PurchaseManagerTest, PricesComeFromTheStoreElseFromTheRealPrice) {
    ScriptedServicesScope services(OpenStore());
    // With no store price yet, the text is worked out from the real price: 11 * 100 = 1100,
    // grouped as 1,100.
    EXPECT_EQ(PurchaseManager::GetProductPrice(*ruby_), "￦1,100");  // before the store answered
    Started();
    EXPECT_EQ(PurchaseManager::GetProductPrice(*ruby_), "₩1,100");
    EXPECT_EQ(PurchaseManager::GetProductPrice(*free_), "￦0");
    EXPECT_EQ(PurchaseManager::GetProductPrice(*unsold_), "");
    // The store lists this product but it isn't available, so the price falls back to 12 * 100 =
    // 1,200. The item priced at -1 above has no price to show and gives an empty text.
    EXPECT_EQ(PurchaseManager::GetProductPrice(*closed_), "￦1,200");
    EXPECT_TRUE(PurchaseManager::IsAvailable(*ruby_));
    EXPECT_FALSE(PurchaseManager::IsAvailable(*closed_));
    EXPECT_FALSE(PurchaseManager::GetProduct(nullptr));
}

TEST_F(PurchaseManagerTest, WithoutAStoreOrAProductForSaleAPurchaseOnlyRemembersTheItem) {
    scripted::Script failing = OpenStore();
    failing.store.initFails = true;
    ScriptedServicesScope services(failing);
    // A request made before the store exists must neither fail nor be replayed later: no event is
    // raised by the end of the test.
    Buy(*ruby_);  // before Init
    Started();
    Buy(*pass_);
    EXPECT_EQ(PurchaseManager::lastPurchaseItemID, pass_->id);
    EXPECT_FALSE(PurchaseManager::GetProduct(ruby_));
    // The manager is still tied to the store that failed. It has to go before the second set is
    // installed, so that the next one starts with the open store.
    Restart();

    ScriptedServicesScope open(OpenStore());
    Started();
    Buy(*closed_);
    EXPECT_EQ(PurchaseManager::lastPurchaseItemID, closed_->id);
    EXPECT_TRUE(host_.raised.empty());
    EXPECT_TRUE(open.store->Pending().empty());
}

TEST_F(PurchaseManagerTest, APurchaseStaysWithTheStoreUntilTheServerConfirmsIt) {
    ScriptedServicesScope services(OpenStore());
    host_.SignIn();
    Started();
    // The twin is bought because the store id alone would lead to ruby_. The manager has to
    // remember which item was asked for.
    Buy(*rubyTwin_);

    EXPECT_EQ(Count(GameEventType::PURCHASE_COMPLETED), 1u);
    EXPECT_EQ(host_.completedReceipts, std::vector<std::string>{"receipt-1"});
    ASSERT_TRUE(PurchaseManager::lastArgs);
    EXPECT_EQ(PurchaseManager::lastArgs->purchasedProduct.storeSpecificId, "test.ruby");
    ASSERT_EQ(host_.forwards.size(), 1u);
    EXPECT_EQ(host_.forwards[0].itemID, rubyTwin_->id);  // the one asked for, though it shares the store id
    EXPECT_EQ(host_.forwards[0].receipt, "receipt-1");
    EXPECT_TRUE(host_.forwards[0].withLoading);
    EXPECT_EQ(services.store->Pending().size(), 1u);

    // An empty answer means that the server couldn't be heard. The purchase stays with the store,
    // and the next frame doesn't forward it again in the same session.
    host_.forwards[0].answer(std::nullopt);  // no answer: nothing is lost
    EXPECT_EQ(services.store->Pending().size(), 1u);
    Frame(engine_);
    EXPECT_EQ(host_.forwards.size(), 1u) << "forwarded once per sign-in";

    // SignIn makes a new session even for the same player, and a new session allows another
    // attempt.
    host_.SignIn();
    Frame(engine_);
    ASSERT_EQ(host_.forwards.size(), 2u);
    host_.forwards[1].answer(-3);  // refused: stays too
    EXPECT_EQ(services.store->Pending().size(), 1u);

    host_.SignIn();
    Frame(engine_);
    ASSERT_EQ(host_.forwards.size(), 3u);
    // Zero is the one answer here that confirms. The store then lets go of the purchase and the
    // manager forgets it.
    host_.forwards[2].answer(0);
    EXPECT_TRUE(services.store->Pending().empty());
    EXPECT_EQ(services.store->confirmed, std::vector<std::string>{"test.ruby"});
    EXPECT_EQ(PurchaseManager::Get().PendingCount(), 0u);
}

TEST_F(PurchaseManagerTest, APurchaseWaitsForASignedInPlayer) {
    ScriptedServicesScope services(OpenStore());
    Started();
    Buy(*ruby_);
    Frame(engine_);
    // The completion event doesn't wait for a player; the forwarding does, and takes place in the
    // first frame after the sign-in.
    EXPECT_EQ(Count(GameEventType::PURCHASE_COMPLETED), 1u);
    EXPECT_TRUE(host_.forwards.empty());
    host_.SignIn();
    Frame(engine_);
    ASSERT_EQ(host_.forwards.size(), 1u);
    EXPECT_EQ(host_.forwards[0].itemID, ruby_->id);
}

TEST_F(PurchaseManagerTest, TheReceiptIsNeverLogged) {
    scripted::Script script = OpenStore();
    script.store.receipt = "secret-receipt";
    ScriptedServicesScope services(script);
    engine::LogCapture log;
    host_.SignIn();
    Started();
    Buy(*ruby_);
    ASSERT_EQ(host_.forwards.size(), 1u);
    // A refusal sends the purchase through the failure path too, so what is logged there is
    // searched as well.
    host_.forwards[0].answer(-1);
    // An empty log would make the next check pass without proving anything.
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_FALSE(log.Contains("secret-receipt"));
}

TEST_F(PurchaseManagerTest, ACancelledPurchaseGrantsNothing) {
    scripted::Script script = OpenStore();
    script.store.purchase = scripted::StoreScript::Outcome::Cancel;
    ScriptedServicesScope services(script);
    host_.SignIn();
    Started();
    Buy(*ruby_);
    EXPECT_EQ(Count(GameEventType::PURCHASE_CANCELLED), 1u);
    EXPECT_EQ(Count(GameEventType::PURCHASE_COMPLETED), 0u);
    EXPECT_TRUE(host_.forwards.empty());
    EXPECT_TRUE(services.store->Pending().empty());
    // The last purchase arguments are filled by a completed purchase, so a cancelled one leaves
    // them empty.
    EXPECT_FALSE(PurchaseManager::lastArgs);
}

TEST_F(PurchaseManagerTest, APurchasePendingFromAnEarlierRunIsGrantedExactlyOnce) {
    ScriptedServicesScope services(OpenStore());
    Started();
    Buy(*rubyTwin_);  // paid, but the game ended before anyone signed in
    EXPECT_TRUE(host_.forwards.empty());

    Restart();
    // A new process wouldn't know what was asked for. Left in place, the static would still point
    // to the twin.
    PurchaseManager::lastPurchaseItemID = 0;
    host_.SignIn();
    Started();
    Frame(engine_);
    ASSERT_EQ(host_.forwards.size(), 1u);
    // Nobody asked for it in this run: the first definition that sells it.
    EXPECT_EQ(host_.forwards[0].itemID, ruby_->id);
    EXPECT_EQ(host_.forwards[0].receipt, "receipt-1");
    // Nobody is waiting for this purchase on screen, so it's forwarded without the loading
    // overlay, unlike one just bought.
    EXPECT_FALSE(host_.forwards[0].withLoading);
    host_.forwards[0].answer(0);

    Restart();
    // The new session lifts the limit of one attempt for each sign-in, so the count stays at 1
    // because the store has nothing pending any more.
    host_.SignIn();
    Started();
    Frame(engine_);
    EXPECT_EQ(host_.forwards.size(), 1u);
    EXPECT_EQ(services.store->confirmed.size(), 1u);
}

TEST_F(PurchaseManagerTest, AScriptedPendingPurchaseIsDeliveredAtStart) {
    scripted::Script script = OpenStore();
    // Delivered by starting the store alone. The product isn't among those listed by OpenStore,
    // yet the pending purchase still finds the item by its store id.
    script.store.pending = {"test.pass"};
    ScriptedServicesScope services(script);
    host_.SignIn();
    Started();
    ASSERT_EQ(host_.forwards.size(), 1u);
    EXPECT_EQ(host_.forwards[0].itemID, pass_->id);
}

TEST_F(PurchaseManagerTest, AnAnswerAfterTheManagerWentIsDropped) {
    ScriptedServicesScope services(OpenStore());
    host_.SignIn();
    Started();
    Buy(*ruby_);
    ASSERT_EQ(host_.forwards.size(), 1u);
    Restart();
    // The host still holds the answer callback after its manager is destroyed. Calling it must do
    // nothing: the purchase stays pending, so a later run can forward it again.
    host_.forwards[0].answer(0);
    EXPECT_EQ(services.store->Pending().size(), 1u);
}

}  // namespace
