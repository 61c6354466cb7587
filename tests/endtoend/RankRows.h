#pragma once
// The rank rows the running client holds for a board, as the ranking runs read them.
#include "Game/game/Game.h"

namespace testkit {

// The highest rank of the board the client holds an answered row for (0 for none).
inline int LastLoadedRank(int board)
{
    Game* game = Game::getInstance();
    const rank_detail_info* record = game ? game->GetRankDetailInfo(board, 0) : nullptr;
    int last = 0;
    if (record)
        for (const auto& [rank, row] : record->details)
            if (row.info.rank == rank && rank > last)
                last = rank;
    return last;
}

} // namespace testkit
