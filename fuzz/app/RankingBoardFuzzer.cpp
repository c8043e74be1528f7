// A web ranking board's answer through the board's reader: a board or none,
// never a crash, and never more rows than the answer has objects.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "popups/Popup_Ranking.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    const std::string text(fuzz_support::Text(data, size));
    if (const auto board = Popup_Ranking::ParseBoard(text)) {
        fuzz_support::Check(board->rows.size() <= size && board->columns.size() <= size, "more entries than bytes");
    }
    return 0;
}
