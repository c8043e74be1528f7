#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/widgets/Label.h"
#include "ui/UIPopup.h"
#include "ui/UITabBar.h"
#include "ui/UITableView.h"

// The web ranking board: per tab a plain GET of "/ranking.php" on the
// ranking service, whose JSON answer gives the column headings and one row
// per player. Each tab change asks again; only the answer to the latest
// request fills the board, and a failed or unreadable one leaves it as it
// was. No screen opens it. Main thread only.
class Popup_Ranking : public UIPopup {
public:
    // The largest answer read; a real board is a few kilobytes.
    static constexpr std::size_t kMaxAnswerBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxJsonDepth = 8;

    struct Row {
        std::optional<int> level;
        std::string name;
        std::string kills;
        std::string points;
        std::optional<std::int64_t> id;
    };

    engine::Handle<UITabBar> tabBar;
    engine::Handle<UITableView> table;
    std::vector<engine::Handle<engine::Label>> txtColumns;
    engine::Handle<engine::Label> txtDesc;

    // Where the ranking service is: the setting when one is given (the
    // command line's --ranking), else the web service's host.
    static std::string BaseUrl();
    static void SetBaseUrl(std::optional<std::string> url);
    // The request's path and query; only the language is percent-encoded.
    static std::string RankingPath(int tab, const std::string& language);
    // The answer's headings and rows; none, logged, for a body that is not
    // a JSON object within the limits.
    struct Board {
        std::vector<std::string> columns;
        std::vector<Row> rows;
    };
    static std::optional<Board> ParseBoard(std::string_view body);

    void Refresh() override;
    const std::vector<Row>& Rows() const { return rows_; }

    void DescribeFields(engine::Fields& fields) override;

protected:
    void OnStart() override;

private:
    engine::Routine RequestUpdate(std::uint64_t serial, int tab);
    void Fill(Board board, int tab);
    void FillRow(int index, engine::SceneObject& row) const;

    std::vector<Row> rows_;
    // The request whose answer may fill the board.
    std::uint64_t latest_ = 0;
};
