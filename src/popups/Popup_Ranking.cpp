/*
 * Fetches a ranking board over HTTP and shows it in a table. OnStart and each tab change call
 * Refresh, which numbers a new request and starts RequestUpdate as a routine; that waits for the
 * answer, drops it when a newer request exists, and passes it through ParseBoard to Fill. Fill
 * stores the rows in rows_, from which FillRow draws a table row. Overlapping requests share
 * latest_, which settles which of them may write.
 */
#include "popups/Popup_Ranking.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <utility>

#include "app/GameManager.h"
#include "app/UtilitySceneGraph.h"
#include "app/core/UtilityFormat.h"
#include "app/web/WebService.h"
#include "data/LocalizerUtility.h"
#include "engine/Fields.h"
#include "engine/JsonLimits.h"
#include "engine/Log.h"
#include "engine/widgets/Image.h"
#include "platform/PlatformManager.h"
#include "platform/WebForm.h"
#include "platform/WebRequest.h"
#include "state/MyPlayer.h"
#include "ui/PopupParts.h"

namespace {

// One setting shared by all popups of this class; while it holds no value, BaseUrl falls back to
// the web host.
std::optional<std::string>& ConfiguredBaseUrl() {
    static std::optional<std::string> url;
    return url;
}

// A text key shows a string as it stands and a number as written; anything
// else, or no key, shows nothing.
std::string TextOf(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) return "";
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number()) return found->dump();
    return "";
}

template <class T>
std::optional<T> NumberOf(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) return std::nullopt;
    try {
        // A number that CheckedNumber refuses by throwing ends as no value, like a missing key, so
        // one bad field does not cost the whole board.
        return engine::CheckedNumber<T>(*found);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Hides the loading indicator however the request ends: answered, failed,
// or dropped with the popup.
struct LoadingShown {
    LoadingShown() { GameManager::Get().ShowLoading(); }
    ~LoadingShown() { GameManager::Get().HideLoading(); }
    LoadingShown(const LoadingShown&) = delete;
    LoadingShown& operator=(const LoadingShown&) = delete;
};

}  // namespace

std::string Popup_Ranking::BaseUrl() {
    if (ConfiguredBaseUrl()) return *ConfiguredBaseUrl();
    return WebService::WebHost();
}

void Popup_Ranking::SetBaseUrl(std::optional<std::string> url) { ConfiguredBaseUrl() = std::move(url); }

std::string Popup_Ranking::RankingPath(int tab, const std::string& language) {
    // Tab 0 and language "en" give "/ranking.php?tab=0&language=en".
    return "/ranking.php?tab=" + std::to_string(tab) + "&language=" + WebForm::PercentEncode(language);
}

std::optional<Popup_Ranking::Board> Popup_Ranking::ParseBoard(std::string_view body) {
    if (!engine::JsonDepthWithin(body, kMaxJsonDepth)) {
        engine::Log::Warning("Popup_Ranking: the board nests too deep");
        return std::nullopt;
    }
    // With exceptions turned off, a body that is not JSON comes back as a discarded value, which
    // is no object and so fails the next check.
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (!document.is_object()) {
        engine::Log::Warning("Popup_Ranking: the board is no JSON object");
        return std::nullopt;
    }
    Board board;
    if (const auto columns = document.find("columns"); columns != document.end() && columns->is_array()) {
        for (const nlohmann::json& column : *columns) {
            // A heading that is not a string still takes its place as an empty one, since Fill
            // matches headings to labels by index.
            board.columns.push_back(column.is_string() ? column.get<std::string>() : "");
        }
    }
    if (const auto players = document.find("players"); players != document.end() && players->is_array()) {
        for (const nlohmann::json& player : *players) {
            Row row;
            if (player.is_object()) {
                row.level = NumberOf<int>(player, "level");
                row.name = TextOf(player, "name");
                row.kills = TextOf(player, "kills");
                row.points = TextOf(player, "points");
                row.id = NumberOf<std::int64_t>(player, "id");
            }
            // An entry that is no object still adds a blank row: FillRow takes the rank from the
            // index, so dropping it would move the later players up one.
            board.rows.push_back(std::move(row));
        }
    }
    return board;
}

void Popup_Ranking::OnStart() {
    UIPopup::OnStart();
    if (UITabBar* tabs = tabBar.Get()) {
        const engine::Handle<Popup_Ranking> self(this);
        tabs->onChanged.Connect(
            [self] {
                if (self) self->Refresh();
            },
            self);
    }
    Refresh();
}

void Popup_Ranking::Refresh() {
    UIPopup::Refresh();
    if (IsHidden()) return;
    // Before its first frame the bar has chosen nothing: its first tab.
    const int tab = std::max(0, tabBar ? tabBar->selected() : 0);
    // The number goes up before the request starts, so an earlier request still waiting no longer
    // matches latest_.
    StartRoutine(RequestUpdate(++latest_, tab));
}

engine::Routine Popup_Ranking::RequestUpdate(std::uint64_t serial, int tab) {
    const std::string url = BaseUrl() + RankingPath(tab, PlatformManager::GetLanguage());
    std::unique_ptr<WebRequest> request;
    {
        // The inner scope ends the indicator as soon as the request is done, before the answer is
        // parsed. request is declared outside it because the code below still reads it.
        const LoadingShown loading;
        request = WebRequest::Get(url, {}, kMaxAnswerBytes);
        co_await engine::WaitUntil([&request] { return request->IsDone(); });
    }
    if (!request->error().empty()) {
        engine::Log::Warning("Popup_Ranking: the board did not come: " + request->error());
        co_return;
    }
    // Requests may finish out of order: if number 1 answers after number 2 was sent, 1 != 2 and
    // its answer is dropped, so it cannot overwrite the newer tab's board.
    if (serial != latest_) co_return;
    std::optional<Board> board = ParseBoard(request->text());
    if (board) Fill(std::move(*board), tab);
}

void Popup_Ranking::Fill(Board board, int tab) {
    for (std::size_t i = 0; i < txtColumns.size(); ++i) {
        PopupParts::SetText(txtColumns[i], i < board.columns.size() ? board.columns[i] : "");
    }
    // Stored before the table is set up, since both the row count and FillRow read rows_.
    rows_ = std::move(board.rows);
    if (UITableView* list = table.Get()) {
        list->Initialize(static_cast<int>(rows_.size()),
                         [this](int index, engine::SceneObject& row) { FillRow(index, row); }, nullptr);
    }
    PopupParts::SetText(txtDesc, LocalizerUtility::L(Utility::SFormat("Popup_Ranking_Tab_{0}_Desc", tab + 1)));
}

void Popup_Ranking::FillRow(int index, engine::SceneObject& row) const {
    if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return;
    const Row& shown = rows_[static_cast<std::size_t>(index)];
    PopupParts::SetText(Utility::Get<engine::Label>(row, "Rank"), std::to_string(index + 1));
    if (engine::SceneObject* medal = Utility::Get(row, "Medal")) {
        // Set both ways, so a row object filled earlier for a player with a medal does not keep
        // it.
        medal->SetActive(shown.level.has_value());
        if (auto* image = medal->GetComponent<engine::Image>(); image && shown.level) {
            image->sprite = GameManager::Get().GetMedalSprite(*shown.level);
        }
    }
    PopupParts::SetText(Utility::Get<engine::Label>(row, "Name"), shown.name);
    PopupParts::SetText(Utility::Get<engine::Label>(row, "Score"), shown.kills);
    PopupParts::SetText(Utility::Get<engine::Label>(row, "Reward"), shown.points);
    const MyPlayer* me = MyPlayer::Get();
    // A row without an id is not marked, nor is one shown while there is no signed-in player.
    PopupParts::SetShown(Utility::Get(row, "Mine"), me != nullptr && shown.id && *shown.id == me->tplayer().id);
}

void Popup_Ranking::DescribeFields(engine::Fields& fields) {
    UIPopup::DescribeFields(fields);
    fields.Field("tabBar", tabBar);
    fields.Field("table", table);
    fields.Field("txtColumns", txtColumns);
    fields.Field("txtDesc", txtDesc);
}
