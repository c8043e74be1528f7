/*
 * Checks the three clan forms: creating, editing and filtering a search. Tests type into the
 * fields and call the button handlers directly, then compare the field texts, the request bodies
 * the server received and the events raised. Server outcomes come from an atomic status that a
 * test can flip between two presses, so one script covers both refusal and success. The filter
 * needs no server, as it writes its result into an owner object and calls it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClanFixture.h"
#include "data/LocalizerUtility.h"
#include "social/Popup_ClanFilter.h"
#include "social/Popup_CreateClan.h"
#include "social/Popup_EditClan.h"

namespace clan_testing {
namespace {

class ClanFormsTest : public ClanTest {
protected:
    // The frame after showing lets the popup run once before a test reads its fields. EXPECT is
    // used because ASSERT can't return from a function with a result.
    template <class T>
    T* Open() {
        auto* popup = GameManager::Get().ShowPopup<T>();
        EXPECT_NE(popup, nullptr);
        Frame();
        return popup;
    }

    // Index 0 means no language, so index n stands for entry n - 1 of the raw ChannelLanguage
    // list.
    static std::string LanguageName(int index) {
        return index == 0 ? LocalizerUtility::L("ChannelLanguage_None")
                          : LocalizerUtility::L("ChannelLanguage_" + std::to_string(index));
    }

    // Status is captured by reference and read at each request, so changing it alters the next
    // reply without scripting again. It must outlive the requests it answers. A negative value is
    // a refusal and brings the text "No."; others bring an empty message.
    template <class Result>
    void ScriptStatus(Packet::Type type, Packet::Type replyType, const std::atomic<int>& status) {
        Script<Result>(type, replyType, [&status](const Packet&) {
            Result reply;
            reply.status = status;
            reply.message = status < 0 ? "No." : "";
            return reply;
        });
    }
};

TEST_F(ClanFormsTest, TheLevelStepperStaysWithinOneAndThePlayersLevel) {
    struct Case {
        const char* name;
        int playerLevel;
        const char* typed;
        int amount;
        const char* shown;
    };
    // The expected text is the typed number plus the amount, held between 1 and the player's
    // level: 20 + 1 = 21 gives 20, and 1 - 1 = 0 gives 1. Text that can't be read counts as 0 and
    // so ends at 1, even when it is too large a number; it doesn't jump to the ceiling.
    const Case cases[] = {
        {"one up", 20, "5", 1, "6"},
        {"down to the floor", 20, "1", -1, "1"},
        {"up to the ceiling", 20, "20", 1, "20"},
        {"typed above the player's level", 20, "99", 0, "20"},
        {"not a number counts as 0", 20, "abc", 0, "1"},
        {"empty", 20, "", 0, "1"},
        {"too large to read", 20, "99999999999999", 0, "1"},
        {"a level-1 player", 1, "3", 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn(c.playerLevel);
        // Both popups are opened while the list is built, before the first is checked. The casts
        // give the two types the common base that the list needs.
        for (ClanFormPopup* form : {static_cast<ClanFormPopup*>(Open<Popup_CreateClan>()),
                                    static_cast<ClanFormPopup*>(Open<Popup_EditClan>())}) {
            ASSERT_NE(form, nullptr);
            form->inputMinRankEXP->SetText(c.typed);
            form->OnAddMinLevel(c.amount);
            EXPECT_EQ(form->inputMinRankEXP->Text(), c.shown) << form->ClassName();
        }
        // The filter has its own level field, outside ClanFormPopup, but must follow the same
        // limits.
        auto* filter = Open<Popup_ClanFilter>();
        ASSERT_NE(filter, nullptr);
        filter->inputMinLevel->SetText(c.typed);
        filter->OnAddMinLevel(c.amount);
        EXPECT_EQ(filter->inputMinLevel->Text(), c.shown) << "filter";
        GameManager::Get().HideAllPopups<UIPopup>();
        Frame();
    }
}

TEST_F(ClanFormsTest, TheLanguageStepperRunsFromNoLanguageToTheListsEnd) {
    SignIn();
    auto* form = Open<Popup_CreateClan>();
    ASSERT_NE(form, nullptr);
    // With "no language" at 0, the valid indices run from 0 to count inclusive, one more than
    // there are languages.
    const int count = static_cast<int>(form->language().languages().size());
    ASSERT_GE(count, 2);
    // A large negative step reaches 0 from whichever language the form started with.
    form->OnAddLanguage(-100);
    EXPECT_EQ(form->language().index(), 0);
    EXPECT_EQ(form->txtLanguage->text, LanguageName(0));
    form->OnAddLanguage(-1);
    EXPECT_EQ(form->language().index(), 0) << "stays at the lower bound";
    form->OnAddLanguage(1);
    EXPECT_EQ(form->txtLanguage->text, LanguageName(1));
    // From index 1 this asks for count + 6 and must stop at count.
    form->OnAddLanguage(count + 5);
    EXPECT_EQ(form->language().index(), count) << "stays at the upper bound";
    EXPECT_EQ(form->txtLanguage->text, LanguageName(count));
}

TEST_F(ClanFormsTest, CreationSendsTheTrimmedNameAndEmblemZeroUntilOneIsPicked) {
    SignIn(25);
    Connect();
    // The server starts by refusing, so the first valid press tests the failure path.
    std::atomic<int> status{-1};
    ScriptStatus<CreateClan::Result>(Packet::Type::CreateClan, Packet::Type::CreateClanResult, status);
    auto* form = Open<Popup_CreateClan>();
    ASSERT_NE(form, nullptr);
    // The popup may be destroyed once it closes. The handle then tests false, where the raw
    // pointer would dangle.
    const engine::Handle<Popup_CreateClan> held(form);
    EXPECT_TRUE(form->imgLogo->Enabled()) << "the first clan emblem is pictured";
    EXPECT_EQ(form->inputMinRankEXP->Text(), "1");

    form->inputName->SetText("    ");
    form->OnOK();
    Frame();
    EXPECT_TRUE(Sent<CreateClan>(Packet::Type::CreateClan).empty()) << "a blank name sends nothing";

    form->inputName->SetText("  Wolves ");
    form->inputDesc->SetText(" We hunt. ");
    // No level step follows, so the limit of 25 has to be applied when the form is submitted.
    form->inputMinRankEXP->SetText("40");
    form->OnAddLanguage(-100);
    form->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return AlertText() == "No."; }));
    EXPECT_TRUE(held && !held->IsHidden()) << "a refusal keeps the form";
    EXPECT_EQ(raised_.Count(GameEventType::UPDATE_MY_CLAN), 0);
    const auto sent = Sent<CreateClan>(Packet::Type::CreateClan);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "Wolves");
    EXPECT_EQ(sent[0].desc, "We hunt.");
    EXPECT_EQ(sent[0].clanLogoID, 0);
    EXPECT_EQ(sent[0].minLevel, 25) << "clamped to the player's level";
    EXPECT_EQ(sent[0].language, "") << "no language";

    // The fields stay as they were after the refusal; just the language moves on before the second
    // press.
    status = 0;
    held->OnAddLanguage(1);
    held->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return !held || held->IsHidden(); }));
    // Exactly one event, because the refused attempt raised none.
    EXPECT_EQ(raised_.Count(GameEventType::UPDATE_MY_CLAN), 1);
    EXPECT_EQ(Sent<CreateClan>(Packet::Type::CreateClan).back().language,
              Localizer::Get().GetRawList("ChannelLanguage").front());
}

TEST_F(ClanFormsTest, EditingStartsFromTheClanAndDissolvingNeedsOnePress) {
    auto clan = Clan(5, kMe);
    clan->desc = "Old words";
    clan->minLevel = 30;
    clan->emblemID = 12002;
    // Entry 1 of the raw list is index 2 in the form, since index 0 is taken by "no language".
    clan->language = Localizer::Get().GetRawList("ChannelLanguage").at(1);
    // The clan's minimum of 30 lies above this player's level 25, so the form has to open at 25
    // and send 25.
    SignIn(25, std::move(clan), 1000);
    Connect();
    std::atomic<int> status{0};
    ScriptStatus<EditClan::Result>(Packet::Type::EditClan, Packet::Type::EditClanResult, status);
    ScriptStatus<DestroyClan::Result>(Packet::Type::DestroyClan, Packet::Type::DestroyClanResult, status);

    auto* form = Open<Popup_EditClan>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->inputName->Text(), "Wolves");
    EXPECT_EQ(form->inputMinRankEXP->Text(), "25") << "a minimum above the player's level is lowered";
    EXPECT_EQ(form->language().index(), 2);
    EXPECT_EQ(form->txtLanguage->text, LanguageName(2));
    form->inputDesc->SetText("");
    const engine::Handle<Popup_EditClan> held(form);
    form->OnOK();
    ASSERT_TRUE(FramesUntil([&] { return !held || held->IsHidden(); }));
    const auto edits = Sent<EditClan>(Packet::Type::EditClan);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].desc, "") << "an emptied description is sent empty";
    EXPECT_EQ(edits[0].minLevel, 25);
    EXPECT_EQ(edits[0].clanLogoID, 12002);
    EXPECT_EQ(edits[0].language, MyPlayer::Get()->tclan->language);

    // The editor is opened afresh, as the first one closed on success.
    auto* again = Open<Popup_EditClan>();
    ASSERT_NE(again, nullptr);
    const engine::Handle<Popup_EditClan> second(again);
    // No confirmation is answered here: the call itself must send the request.
    again->OnDestroyClan();
    ASSERT_TRUE(FramesUntil([&] { return !second || second->IsHidden(); }));
    EXPECT_EQ(Sent<DestroyClan>(Packet::Type::DestroyClan).size(), 1u);
    // One event from the edit and one from dissolving the clan.
    EXPECT_EQ(raised_.Count(GameEventType::UPDATE_MY_CLAN), 2);
}

// The clan page's side of the filter.
class FilterOwner : public ClanSearchFilter {
public:
    // Counts the callbacks, so a test can tell one search from none or several.
    void OnSearchClan() override { ++searches; }
    int searches = 0;
};

TEST_F(ClanFormsTest, TheFilterWritesBackAClampedLevelAndAListedLanguageThenSearches) {
    SignIn(20);
    struct Case {
        const char* name;
        std::string language;
        const char* typed;
        int minLevel;
        bool keepsLanguage;
    };
    const std::string listed = Localizer::Get().GetRawList("ChannelLanguage").at(2);
    // Levels end at 20 for "99", 5 for "5" and 1 for the unreadable "x". The listed language is
    // entry 2, hence index 3 in the form; the other two rows start at index 0 and write back an
    // empty string.
    const Case cases[] = {
        {"a listed language", listed, "99", 20, true},
        {"an unlisted language is cleared", "Klingon", "5", 5, false},
        {"any language", "", "x", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new owner for each row keeps its search count at 1. It has to outlive the popup's use
        // of it, as OnOK writes into it.
        FilterOwner page;
        // 3 differs from the level expected in each row, so a value that was not written back
        // would show.
        page.minLevel = 3;
        page.language = c.language;
        auto* filter = Open<Popup_ClanFilter>();
        ASSERT_NE(filter, nullptr);
        filter->Initialize(page);
        EXPECT_EQ(filter->inputMinLevel->Text(), "3");
        EXPECT_EQ(filter->txtLanguage->text, LanguageName(c.keepsLanguage ? 3 : 0));
        filter->inputMinLevel->SetText(c.typed);
        filter->OnOK();
        EXPECT_EQ(page.minLevel, c.minLevel);
        EXPECT_EQ(page.language, c.keepsLanguage ? c.language : "");
        EXPECT_EQ(page.searches, 1);
        Frame();
    }
}

}  // namespace
}  // namespace clan_testing
