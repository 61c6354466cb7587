// Marks over single units that the play ground and the actors ask for: the two eggs and the
// edge arrow pointing at an off-screen egg, the ghost mark, the temper loops over fish and the
// rescue count-down. Eggs, arrow and ghost live in the common overlay so that they stay over
// every in-match screen.
#include "Game/menu/DlgHUD.h"

#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/strings/StringManager.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"
#include "base/thread/Logger.h"
#include "Common/screen/ScreenMetrics.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <cmath>

namespace {

// Puts single clips over units or at the screen edge and keeps their animations running while
// callers repeat the request. Positions arrive either as screen points or as units, whose world
// position is projected first; both end up in movie coordinates. The clips come from two movies,
// the common overlay and the HUD's own, and must be bound before use. Animations start only when a
// clip changes from idle or hidden, so repeated calls move it without restarting it.
constexpr float kUnitMarkTwips = 20.0f;
constexpr int kUnitMarkTextMoveHere = 460;
constexpr int kUnitMarkTextArrow = 773;
// The temper anchor: a camera height over the unit, then a lift on the movie.
constexpr float kUnitMarkTemperHeight = 1.6f;
constexpr float kUnitMarkTemperLift = 40.0f;
constexpr const char* kUnitMarkArrowLabels[] = {"textleft", "textright", "texttop", "textbottom"};

// A clip plays from frame 0 once and then repeats only its later part: "animhappy" runs from 0 to
// 44, then again and again from 12 to 44.
struct UnitMarkTemperLoop {
    const char* clip;
    int endFrame; // -1: the clip's last frame
    int loopFrame;
};
// The position in this table is the temper number, and m_temper is bound in the same order, so
// entries cannot be moved on their own.
constexpr UnitMarkTemperLoop kUnitMarkTemper[3] = {{"animbiaohan", -1, 13}, {"animhappy", 44, 12}, {"animtanhao", 32, 18}};

eng::core::vector2d<float> UnitMarkToMovie(eng::core::vector2d<float> screen)
{
    return {ScnXToSwfX(screen.X), ScnYToSwfY(screen.Y)};
}

// The placement matrix becomes a pure translation (movie pixels, stored in twips).
void UnitMarkPlace(fplayer::character* clip, eng::core::vector2d<float> moviePos)
{
    if (!clip)
        return;
    fplayer::matrix m;
    // Twenty twips make one pixel: x 100 is stored as 2000. Storing a new matrix also discards any
    // scale or rotation the clip had.
    m.m_[0][2] = moviePos.X * kUnitMarkTwips;
    m.m_[1][2] = moviePos.Y * kUnitMarkTwips;
    clip->store_matrix(m);
}

bool UnitMarkNear(float a, float b)
{
    return std::fabs(a - b) <= 0.005f;
}

// When the point does not project, movie is left untouched and the caller should not place its
// clip by it.
bool UnitMarkProjects(const eng::core::vector3d<float>& world, eng::core::vector2d<float>& movie)
{
    eng::core::vector2d<float> screen;
    if (!Get2DPointFrom3DPosition(world, screen))
        return false;
    movie = UnitMarkToMovie(screen);
    return true;
}

} // namespace

void DlgHUD::BindOverlayMarkers()
{
    CGM* cgm = CGM::s_instance.get();
    RezoVE* movie = cgm ? cgm->GetMovie() : nullptr;
    auto find = [movie](const char* path) { return movie ? movie->Find(path) : nullptr; };
    // The group is shown and its clips are hidden one by one below, because a child of a hidden
    // clip cannot be seen however it is set.
    SetClipVisible(find("CGM.bganimegroup"), true);
    m_blueEggs = find("CGM.bganimegroup.bgBlueEggGroup");
    m_redEggs = find("CGM.bganimegroup.bgRedEggGroup");
    m_eggArrow = find("CGM.bganimegroup.bgtip");
    m_ghost = find("CGM.bganimegroup.bgghost");
    if (m_eggArrow) {
        SetText(FindUnder("txtmovehere", m_eggArrow), CStringManager::GetString(kUnitMarkTextMoveHere));
        for (const char* label : kUnitMarkArrowLabels) {
            fplayer::character* text = FindUnder(label, m_eggArrow);
            SetText(text, CStringManager::GetString(kUnitMarkTextArrow));
            SetClipVisible(text, false);
        }
    }
    for (fplayer::character* clip : {m_blueEggs, m_redEggs, m_eggArrow, m_ghost})
        SetClipVisible(clip, false);
    for (int i = 0; i < 3; ++i)
        m_temper[i] = FindUnder(kUnitMarkTemper[i].clip);
    m_rescueLine = FindUnder("bgcountdownline");
    m_level5Timer = FindUnder("animeenergy");
    m_level5TimeLeft = 0;
}

void DlgHUD::SetEggInfoVisible(bool visible)
{
    for (fplayer::character* clip : {m_blueEggs, m_redEggs, m_eggArrow})
        SetClipVisible(clip, visible);
}

// Places either the egg or, when it is off screen, the arrow. Showing one does not hide the other;
// only a call with hide set clears them all, and it ignores the other arguments.
void DlgHUD::DisplayEggInfo(bool blue, eng::core::vector2d<float> pos, float angle, bool play, bool onScreen, bool hide)
{
    if (hide) {
        SetEggInfoVisible(false);
        return;
    }
    const eng::core::vector2d<float> at = UnitMarkToMovie(pos);
    if (onScreen) {
        fplayer::character* eggs = blue ? m_blueEggs : m_redEggs;
        // The flag is kept for each colour, so play may be passed on every frame: the animation is
        // rewound on the first call only, and play == false arms it again.
        int& playing = blue ? blueplay : redplay;
        if (!eggs)
            return;
        UnitMarkPlace(eggs, at);
        SetClipVisible(eggs, true);
        if (play && !playing) {
            playing = 1;
            eggs->goto_frame(0);
            eggs->set_play_state(fplayer::character::PLAY);
        } else if (!play) {
            playing = 0;
            StopClipOnFrame(eggs, 0);
        }
        return;
    }
    if (!m_eggArrow) {
        // The movie must hold the arrow; without it there is nothing to point with.
        LOG_E("DlgHUD: the overlay has no egg arrow group");
        return;
    }
    UnitMarkPlace(m_eggArrow, at);
    SetClipVisible(m_eggArrow, true);
    // Picks the side of the label. At 0 or 180 degrees it goes towards the middle: right of an
    // arrow in the left half of the screen, left of one in the right half. At 90 it goes left, at
    // any other angle right. The scale is tested before the division, so a scale of zero gives the
    // left label.
    bool right = true;
    if (UnitMarkNear(angle, 0) || UnitMarkNear(angle, 180))
        right = scaling_X_swf > 0 && pos.X / scaling_X_swf < float(SCREEN_WIDTH) / 2;
    else if (UnitMarkNear(angle, 90))
        right = false;
    SetClipVisible(FindUnder("textright", m_eggArrow), right);
    SetClipVisible(FindUnder("textleft", m_eggArrow), !right);
    SetClipVisible(FindUnder("texttop", m_eggArrow), false);
    SetClipVisible(FindUnder("textbottom", m_eggArrow), false);
}

void DlgHUD::DisplayGhostMark(eng::core::vector2d<float> pos, bool visible)
{
    if (visible)
        UnitMarkPlace(m_ghost, UnitMarkToMovie(pos));
    SetClipVisible(m_ghost, visible);
}

// Meant to be repeated while the temper lasts; a null unit ends it. That also hides the clip,
// which is what makes the next start play from frame 0 again.
void DlgHUD::SetAnimTemper(GameUnit* unit, int temper)
{
    if (temper < 0 || temper > 2)
        return;
    fplayer::character* clip = m_temper[temper];
    if (!clip)
        return;
    if (!unit) {
        StopClipOnFrame(clip, 0);
        SetClipVisible(clip, false);
        return;
    }
    eng::core::vector3d<float> anchor = unit->GetPosition();
    // The height grows with half the unit's scale: 1.6 * 1.5 = 2.4 at scale 1 and 1.6 * 2 = 3.2 at
    // scale 2.
    anchor.Y += kUnitMarkTemperHeight * (0.5f * unit->m_appliedScale + 1.0f);
    eng::core::vector2d<float> at;
    // If the anchor does not project, the clip keeps its last place and its animation still goes
    // on.
    if (UnitMarkProjects(anchor, at)) {
        SetClipMember(clip, "_x", at.X);
        SetClipMember(clip, "_y", at.Y - kUnitMarkTemperLift);
    }
    const UnitMarkTemperLoop& loop = kUnitMarkTemper[temper];
    const int end = loop.endFrame >= 0 ? loop.endFrame : clip->get_frame_count() - 1;
    if (!clip->m_visible) {
        SetClipVisible(clip, true);
        clip->goto_frame(0);
        clip->set_play_state(fplayer::character::PLAY);
    } else if (clip->get_current_frame() >= end) {
        // Only the second part loops.
        clip->goto_frame(loop.loopFrame);
        clip->set_play_state(fplayer::character::PLAY);
    }
}

void DlgHUD::ShowRecuseHint(bool show, GameUnit* unit, float fraction)
{
    fplayer::character* line = m_rescueLine;
    const bool visible = show && unit;
    SetClipVisible(line, visible);
    if (!visible || !line)
        return;
    // At least one frame keeps the clamp's upper bound from falling below 0. With 50 frames, a
    // fraction of 0.5 gives frame 25, and 1.0 gives 50, which is held at 49.
    const int frames = std::max(1, line->get_frame_count());
    const int frame = std::clamp(int(std::lround(fraction * float(frames))), 0, frames - 1);
    line->goto_frame(frame);
    // The line sits at the top of the model's box, whose edge is used directly as a world height.
    // Without a model it falls back to the unit's own position.
    eng::core::vector3d<float> top = unit->GetPosition();
    if (const Model* model = unit->GetModel())
        top.Y = model->GetBoundingBox().MaxEdge.Y;
    eng::core::vector2d<float> at;
    if (UnitMarkProjects(top, at)) {
        SetClipMember(line, "_x", at.X);
        SetClipMember(line, "_y", at.Y);
    }
}
