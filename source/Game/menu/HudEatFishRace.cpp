/*
 * Binds the clips of the race strip and moves its fish markers along a table of x positions. The
 * caller sets root before init, which does nothing without it. The track's init builds one
 * position per kill and binds the points, setNum gives a point its look and its target index, and
 * updateRank then moves the points by the time passed.
 */
#include "Game/menu/HudEatFishRace.h"

#include "Game/game/MatchTuning.h"
#include "Game/menu/ClipMember.h"
#include "fplayer/src/fplayer/character.h"
#include "base/thread/Logger.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace hudrace {

namespace {

// Movie pixels a millisecond.
constexpr float kRacePointSpeed = 0.05f;
// The server's kill count sizes the track: a count beyond any match is refused, not allocated.
constexpr int kRaceMaxTrack = 1000;

// A null root gives null, so lookups below a missing clip, such as txtfrist under bgfrist, stay
// null as well.
fplayer::character* RaceFind(fplayer::character* root, const char* path)
{
    return root ? RoradeVO::Find(path, root) : nullptr;
}

void RaceText(fplayer::character* text, int value)
{
    if (text)
        RoradeVO::SetText(text, std::to_string(value).c_str(), false);
}

} // namespace

void st_eat_fish_rank::init(BaseMenu* menu)
{
    if (!root || !menu)
        return;
    rank_hide = RaceFind(root, "rank_hide");
    btnplayerrank = RaceFind(root, "btnplayerrank");
    animetrankme = RaceFind(root, "bg.animetrankme");
    txtPlayerRanknumber = RaceFind(root, "txtPlayerRanknumber");
    txtScore01 = RaceFind(root, "txtScore01");
    txtScore = RaceFind(root, "txtScore");
    bgfrist = RaceFind(root, "bgfrist");
    txtfrist = RaceFind(bgfrist, "txtfrist");
    txtnumber = RaceFind(bgfrist, "txtnumber");
    SetClipFrame(animetrankme, 0);
}

void st_eat_fish_rank_point::bind(fplayer::character* clip)
{
    root = clip;
    text02 = RaceFind(root, "text02");
    text01 = RaceFind(root, "text01");
    bgred = RaceFind(root, "bgred");
    bggreen = RaceFind(root, "bggreen");
    bgblue = RaceFind(root, "bgblue");
    SetClipVisible(root, false);
}

// Both texts get the number, but colour 0 shows text02 and the others text01. A negative n is
// shown as it is, while the target index is held at 0.
void st_eat_fish_rank_point::setNum(BaseMenu*, int colour, int n)
{
    SetClipVisible(bggreen, colour == 0);
    SetClipVisible(bgred, colour == 1);
    SetClipVisible(bgblue, colour == 2);
    RaceText(text02, n);
    RaceText(text01, n);
    SetClipVisible(text02, colour == 0);
    SetClipVisible(text01, colour != 0);
    moving = true;
    targetIndex = std::max(n, 0);
}

void st_eat_fish_rank_point::setVisible(bool visible)
{
    SetClipVisible(root, visible);
}

// At 0.05 pixels a millisecond, a frame of 16 ms moves the point 0.8 pixels. A target index past
// the end of the track takes the present x as target, so the point stays where it is and the move
// ends.
void st_eat_fish_rank_point::updateRankChange(int dt, std::vector<eng::core::vector2d<float>>& track)
{
    if (!moving || !root)
        return;
    const float x = GetClipMember(root, "_x");
    const float target = targetIndex < int(track.size()) ? track[size_t(targetIndex)].X : x;
    const float step = float(dt) * kRacePointSpeed;
    float next = x + step;
    // A point already right of its target jumps back to it in one step; only moves to the right
    // are gradual.
    if (next >= target || x > target) {
        next = target;
        moving = false;
        curIndex = targetIndex;
    }
    SetClipMember(root, "_x", next);
}

void st_eat_fish_rank_res::init(BaseMenu* menu)
{
    if (!root || !menu)
        return;
    btn = RaceFind(root, "btn");
    textmid = RaceFind(root, "textmid");
    textend = RaceFind(root, "textend");
    bgwin = RaceFind(root, "bgwin");
    SetClipFrame(bgwin, 0);
    const int kills = _i_kill_fish_times_to_finish_game;
    RaceText(textend, kills);
    RaceText(textmid, kills / 2);
    // Cleared first, so a refused count leaves an empty track.
    track.clear();
    if (kills > kRaceMaxTrack)
        LOG_E("eat-fish race: %d kills to finish is beyond the track", kills);
    fplayer::character* line = kills <= kRaceMaxTrack ? RaceFind(root, "bgline") : nullptr;
    if (line) {
        const float x = GetClipMember(line, "_x");
        const float w = GetClipMember(line, "_width");
        // Positions divide the line evenly: x 100, width 200 and 4 kills give 100, 150, 200 and
        // 250. The right end itself is not an entry.
        for (int u = 0; u < kills; ++u)
            track.push_back({x + w * float(u) / float(kills), 0.0f});
    }
    for (int i = 0; i < kPoints; ++i) {
        char name[16];
        // The first eight clips are bgfish01 to bgfish08; the last point takes plain bgfish.
        if (i < kPoints - 1)
            std::snprintf(name, sizeof(name), "bgfish%02d", i + 1);
        else
            std::snprintf(name, sizeof(name), "bgfish");
        points[i].bind(RaceFind(root, name));
    }
}

void st_eat_fish_rank_res::setVisible(bool visible)
{
    SetClipVisible(root, visible);
}

void st_eat_fish_rank_res::updateRank(int dt)
{
    for (st_eat_fish_rank_point& point : points)
        point.updateRankChange(dt, track);
}

// Keeps root and the kill count, so init can be run again on the same clip.
void st_eat_fish_rank_res::reset()
{
    btn = textmid = textend = bgwin = nullptr;
    track.clear();
    for (st_eat_fish_rank_point& point : points)
        point = st_eat_fish_rank_point();
}

} // namespace hudrace
