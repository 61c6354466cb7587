#pragma once
// The eat-fish race strip: the player's rank line and the track on which up to nine fish points
// run towards their eat counts. The HUD holds one; the target panel drives its own. Plain records
// over clips the movie owns.
#include "base/proto/UserId.h"
#include "eng/core/vector2d.h"

#include <vector>

class BaseMenu;
namespace fplayer {
class character;
}

namespace hudrace {

// The player's rank line.
struct st_eat_fish_rank {
    fplayer::character* root = nullptr;
    fplayer::character* rank_hide = nullptr;
    fplayer::character* btnplayerrank = nullptr;
    fplayer::character* animetrankme = nullptr;
    fplayer::character* txtPlayerRanknumber = nullptr;
    fplayer::character* txtScore01 = nullptr;
    fplayer::character* txtScore = nullptr;
    fplayer::character* bgfrist = nullptr;
    fplayer::character* txtfrist = nullptr;
    fplayer::character* txtnumber = nullptr;

    void init(BaseMenu* menu);
};

// One fish on the track: colour 0 the player, 1 the leader, 2 another.
struct st_eat_fish_rank_point {
    fplayer::character* root = nullptr;
    fplayer::character* text02 = nullptr;
    fplayer::character* text01 = nullptr;
    fplayer::character* bgred = nullptr;
    fplayer::character* bggreen = nullptr;
    fplayer::character* bgblue = nullptr;
    _UserId userId = {};
    bool moving = false;
    int curIndex = 0;
    int targetIndex = 0;

    void bind(fplayer::character* clip);
    void setNum(BaseMenu* menu, int colour, int n);
    void setVisible(bool visible);
    // Moves right towards the track position of the target index at 50 movie pixels a second.
    void updateRankChange(int dt, std::vector<eng::core::vector2d<float>>& track);
};

// The track: eight race points and the player's own.
struct st_eat_fish_rank_res {
    static constexpr int kPoints = 9;
    fplayer::character* root = nullptr;
    fplayer::character* btn = nullptr;
    fplayer::character* textmid = nullptr;
    fplayer::character* textend = nullptr;
    fplayer::character* bgwin = nullptr;
    std::vector<eng::core::vector2d<float>> track;
    st_eat_fish_rank_point points[kPoints];

    void init(BaseMenu* menu);
    void setVisible(bool visible);
    void updateRank(int dt);
    void reset();
};

} // namespace hudrace
