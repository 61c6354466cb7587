// The tank's per-frame motion: free swim, line-up, page slide, swim-back and the selected fish
// coming forward, all along cubic Hermite paths; and the tap that picks a fish.
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Aquarium/TankRandom.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/CTouchPad.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/game/TuitionParser.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/IWorldScreens.h"
#include "Game/ui/MenuFlags.h"
#include "Game/ui/Screens.h"
#include "base/thread/System.h"
#include "eng/core/line3d.h"
#include "eng/scene/ICameraSceneNode.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <cmath>

// Moves the tank's fish one frame at a time according to m_status, and turns a short tap into a
// selection. UpdateStatus runs one update method per status. The _Calculate methods fill each
// fish's end points and tangents before those methods walk them by elapsed time. The selected fish
// has its own path and timer in m_selectedPath and m_selectedFishTimer, so the shared motion of
// the others leaves it out. Screen positions become world points through the active camera, so
// they must be set before LineUpPoint is used.
const Aquarium::Vec3 default_fish_direction(-10, 0, 2);
// UpdateFreeSwim raises this on each frame in which it brings the selected fish forward or holds
// it there.
bool s_is_selecting_fish = false;

namespace {
constexpr int kAquaMoveMs = 1200;
constexpr int kAquaPageSlideMs = 1000;
constexpr int kAquaLongestTapMs = 600;
constexpr float kAquaLineUpDepth = 20;
// Half of kAquaLineUpDepth, so under a perspective camera the selected fish looks about twice as
// large as it did in the line-up.
constexpr float kAquaSelectedDepth = 10;
constexpr float kAquaBob = 0.3f;
constexpr uint32_t kAquaFishKind = 0x480A;
// The tutorial points at a fish this far above its origin, with its downward arrow.
constexpr float kAquaPointerHeight = 4;
constexpr int kAquaPointerArrowDown = 3;

// Slot fractions of the screen for a page of 1 to 10 fish.
struct AquaSlot {
    float x, y;
};
// The tables are built once and returned by reference. A count outside 1 to 10 gives an empty
// list, so callers can loop over the result without a check of their own. Slots run row by row:
// five fish make three above and two below.
const std::vector<AquaSlot>& AquaSlotsFor(int count)
{
    static const std::vector<AquaSlot> table[10] = {
        {{1 / 2.f, 1 / 2.f}},
        {{1 / 3.f, 1 / 2.f}, {2 / 3.f, 1 / 2.f}},
        {{1 / 4.f, 1 / 2.f}, {2 / 4.f, 1 / 2.f}, {3 / 4.f, 1 / 2.f}},
        {{1 / 3.f, 1 / 3.f}, {2 / 3.f, 1 / 3.f}, {1 / 3.f, 2 / 3.f}, {2 / 3.f, 2 / 3.f}},
        {{1 / 4.f, 1 / 3.f}, {2 / 4.f, 1 / 3.f}, {3 / 4.f, 1 / 3.f}, {1 / 3.f, 2 / 3.f}, {2 / 3.f, 2 / 3.f}},
        {{1 / 4.f, 1 / 3.f}, {2 / 4.f, 1 / 3.f}, {3 / 4.f, 1 / 3.f}, {1 / 4.f, 2 / 3.f}, {2 / 4.f, 2 / 3.f},
         {3 / 4.f, 2 / 3.f}},
        {{1 / 5.f, 1 / 3.f}, {2 / 5.f, 1 / 3.f}, {3 / 5.f, 1 / 3.f}, {4 / 5.f, 1 / 3.f}, {1 / 4.f, 2 / 3.f},
         {2 / 4.f, 2 / 3.f}, {3 / 4.f, 2 / 3.f}},
        {{1 / 5.f, 1 / 3.f}, {2 / 5.f, 1 / 3.f}, {3 / 5.f, 1 / 3.f}, {4 / 5.f, 1 / 3.f}, {1 / 5.f, 2 / 3.f},
         {2 / 5.f, 2 / 3.f}, {3 / 5.f, 2 / 3.f}, {4 / 5.f, 2 / 3.f}},
        {{1 / 4.f, 1 / 4.f}, {2 / 4.f, 1 / 4.f}, {3 / 4.f, 1 / 4.f}, {1 / 4.f, 2 / 4.f}, {2 / 4.f, 2 / 4.f},
         {3 / 4.f, 2 / 4.f}, {1 / 4.f, 3 / 4.f}, {2 / 4.f, 3 / 4.f}, {3 / 4.f, 3 / 4.f}},
        {{1 / 4.f, 1 / 4.f}, {2 / 4.f, 1 / 4.f}, {3 / 4.f, 1 / 4.f}, {1 / 5.f, 1 / 2.f}, {2 / 5.f, 1 / 2.f},
         {3 / 5.f, 1 / 2.f}, {4 / 5.f, 1 / 2.f}, {1 / 4.f, 3 / 4.f}, {2 / 4.f, 3 / 4.f}, {3 / 4.f, 3 / 4.f}},
    };
    static const std::vector<AquaSlot> none;
    return count >= 1 && count <= 10 ? table[count - 1] : none;
}

SceneMgr* AquaScene()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    return game ? game->GetSceneMgr() : nullptr;
}

// The point `depth` units in front of the camera under a screen point; `fallback` without a camera.
Aquarium::Vec3 AquaPointInFront(float x, float y, float depth, const Aquarium::Vec3& fallback)
{
    SceneMgr* scene = AquaScene();
    eng::scene::ICameraSceneNode* camera = scene ? scene->GetActiveCameraSceneNode() : nullptr;
    Aquarium::Vec3 out;
    // The near distance is taken off the depth first: a depth of 20 with a near value of 1 is
    // passed on as 19.
    if (!camera || !scene->GetActiveCamera() ||
        !GetPlane3DPositionFrom2DPoint(*scene, {x, y}, out, depth - camera->getNearValue()))
        return fallback;
    return out;
}

// Only the upper end is clamped: 600 of 1200 ms gives 0.5, and 1223 ms gives 1, so a late frame
// can't carry a fish past the end of its path.
float AquaProgress(int timer, int duration)
{
    return std::min(static_cast<float>(timer) / static_cast<float>(duration), 1.0f);
}
} // namespace

// At t = 0 this gives startPoint and startTangent, at t = 1 endPoint and endTangent. Halfway, h is
// 0.5 and the tangents weigh 0.125 and -0.125, so longer tangents bend the path more without
// moving its ends. The returned tangent is the derivative of the position, which PlaceOnPath uses
// as the fish's heading.
void Aquarium::_GetPointOnHermiteCurve(const AquariumFish& f, float t, Vec3& position, Vec3& tangent)
{
    const float t2 = t * t, t3 = t2 * t;
    const float h = 3 * t2 - 2 * t3;
    position = f.startPoint * (1 - h) + f.endPoint * h + f.startTangent * (t3 - 2 * t2 + t) +
               f.endTangent * (t3 - t2);
    tangent = (f.endPoint - f.startPoint) * (6 * t - 6 * t2) + f.startTangent * (1 - 4 * t + 3 * t2) +
              f.endTangent * (3 * t2 - 2 * t);
}

// Applies only the 3x3 part of the matrix, so the vector is turned and never shifted. The result
// is as fresh as the last CopyCameraRotation.
Aquarium::Vec3 Aquarium::TurnByCamera(const Vec3& v) const
{
    const eng::core::CMatrix4<float>& m = m_cameraRotation;
    return Vec3(v.X * m[0] + v.Y * m[4] + v.Z * m[8], v.X * m[1] + v.Y * m[5] + v.Z * m[9],
                v.X * m[2] + v.Y * m[6] + v.Z * m[10]);
}

void Aquarium::CopyCameraRotation()
{
    SceneMgr* scene = AquaScene();
    eng::scene::ICameraSceneNode* camera = scene ? scene->GetActiveCameraSceneNode() : nullptr;
    eng::core::CMatrix4<float> rotation;
    // The inverse of the view matrix takes camera space to world space. Its translation is cleared
    // to leave the turn alone. Without a camera or an inverse the matrix goes back to its default,
    // so an old rotation is not kept.
    if (camera && camera->getViewMatrix().getInverse(rotation)) {
        rotation[12] = rotation[13] = rotation[14] = 0;
        m_cameraRotation = rotation;
    } else {
        m_cameraRotation = eng::core::CMatrix4<float>();
    }
}

// Sets the slots of `count` fish starting at `first`, moved sideways by whole screens: with
// pageOffset 1 and a width of 960, a slot at 1/4 lands at x = 1200, off the right edge. The idle
// phases are drawn again on each call, even when no slot is filled.
void Aquarium::_CalculateScreenPosition(int first, int count, int pageOffset)
{
    const std::vector<AquaSlot>& slots = AquaSlotsFor(count);
    const float w = static_cast<float>(SCREEN_WIDTH), h = static_cast<float>(SCREEN_HEIGHT);
    for (size_t k = 0; k < slots.size(); ++k) {
        const size_t i = static_cast<size_t>(first) + k;
        if (first < 0 || i >= m_fish.size())
            break;
        m_fish[i].screenX = static_cast<float>(pageOffset) * w + slots[k].x * w;
        m_fish[i].screenY = slots[k].y * h;
    }
    for (float& phase : m_idlePhases)
        phase = tankrandom::Randf(0, 10);
}

void Aquarium::CalculateAllPagesScreenPositions()
{
    const int n = static_cast<int>(m_fish.size());
    // The last page may be partly full, so its count is what remains of the list. The current page
    // gets offset 0, earlier pages negative ones and later pages positive ones.
    for (int p = m_pageCount - 1; p >= 0; --p)
        _CalculateScreenPosition(p * kFishPerPage, std::min(n - p * kFishPerPage, kFishPerPage), p - m_curPage);
}

Aquarium::Vec3 Aquarium::LineUpPoint(const AquariumFish& f) const
{
    return AquaPointInFront(f.screenX, f.screenY, kAquaLineUpDepth, f.endPoint);
}

void Aquarium::_CalculateLineUpParameters()
{
    for (size_t i = 0; i < m_fish.size(); ++i) {
        AquariumFish& f = m_fish[i];
        GameUnit* unit = FindFishUnit(f.objGuid);
        if (!unit)
            continue;
        // The phase is shared by fish that hold the same place on different pages. The offset
        // stays within 0.3 units on each axis.
        const float bob = kAquaBob * std::sin(m_idlePhases[i % kFishPerPage]);
        f.endPoint = LineUpPoint(f) + Vec3(bob, bob, bob);
        // The place the fish leaves is kept here after the line-up, because
        // _CalculateSwimBackParameters reads it as the place to return to.
        f.startPoint = unit->GetPosition();
        f.startTangent = unit->GetDirection() * 10;
        f.endTangent = TurnByCamera(default_fish_direction);
    }
}

void Aquarium::_CalculatePageChangeParameters()
{
    const int n = static_cast<int>(m_fish.size());
    // The incoming page gets its on-screen slots first, while endPoint still holds the place where
    // its fish wait. The gap between the two is the whole slide.
    _CalculateScreenPosition(m_pageFirst, std::min(n - m_pageFirst, kFishPerPage), 0);
    if (m_pageFirst < 0 || m_pageFirst >= n)
        return;
    const AquariumFish& first = m_fish[m_pageFirst];
    const Vec3 v = first.endPoint - LineUpPoint(first);
    m_slideDistance = v.getLength();
    // A zero gap is kept as a zero vector to avoid dividing by zero. Otherwise, from X = 12 to X =
    // 2 the distance is 10 and the direction +1, and UpdatePageSlide subtracts the travelled part:
    // halfway the fish is at 7.
    m_slideDirection = m_slideDistance == 0 ? v : v / m_slideDistance;
}

// Height is not tested, and points exactly on the bounds count as inside.
bool Aquarium::InsideTankXZ(const Vec3& p)
{
    return p.X >= aquarium_min_x && p.X <= aquarium_max_x && p.Z >= aquarium_min_z && p.Z <= aquarium_max_z;
}

Aquarium::Vec3 Aquarium::RandomTankPoint()
{
    // One draw per statement: the order of a call's arguments is the compiler's choice.
    const float x = tankrandom::Randf(aquarium_min_x, aquarium_max_x);
    const float y = tankrandom::Randf(aquarium_min_y, aquarium_max_y);
    const float z = tankrandom::Randf(aquarium_min_z, aquarium_max_z);
    return Vec3(x, y, z);
}

void Aquarium::_CalculateSwimBackParameters()
{
    for (AquariumFish& f : m_fish) {
        GameUnit* unit = FindFishUnit(f.objGuid);
        if (!unit)
            continue;
        // This must come before startPoint is overwritten: until then startPoint is where the fish
        // was when it left for the line-up. A fish that had been outside the tank's bounds gets a
        // random point inside instead.
        f.endPoint = InsideTankXZ(f.startPoint) ? f.startPoint : RandomTankPoint();
        f.startPoint = unit->GetPosition();
        f.endTangent = unit->m_moveDir * 20;
        f.startTangent = unit->GetDirection() * 20;
    }
}

void Aquarium::PlaceOnPath(const AquariumFish& f, float t)
{
    GameUnit* unit = FindFishUnit(f.objGuid);
    if (!unit)
        return;
    Vec3 position, tangent;
    _GetPointOnHermiteCurve(f, t, position, tangent);
    unit->SetPosition(position);
    // A zero tangent has no direction to face, so the fish keeps its old heading.
    if (tangent.getLength() != 0)
        unit->SetDirection(tangent, 0);
}

// Aims the end at the middle of the screen again on each call, so the path follows a moving
// camera. The previous end serves as the fallback when no point can be found.
void Aquarium::FollowSelectedPath(float t)
{
    m_selectedPath.endPoint = AquaPointInFront(SCREEN_WIDTH / 2.f, SCREEN_HEIGHT / 2.f, kAquaSelectedDepth,
                                               m_selectedPath.endPoint);
    PlaceOnPath(m_selectedPath, t);
    m_bFocus = true;
}

void Aquarium::UpdateStatus(int dt)
{
    switch (m_status) {
    case ST_FREE:
        UpdateFreeSwim(dt);
        break;
    case ST_LINING_UP:
    case ST_SWIM_BACK:
        UpdateMovingTogether(dt);
        break;
    case ST_LINED_UP:
        UpdateLinedUp(dt);
        break;
    case ST_PAGE_SLIDE:
        UpdatePageSlide(dt);
        break;
    case ST_SELECTED_RETURN:
        UpdateSelectedReturn(dt);
        break;
    default:
        break;
    }
}

void Aquarium::UpdateFreeSwim(int dt)
{
    IWorldScreens& screens = ui::World();
    if (!screens.HomeScreenShown() && !screens.FishPanelShown() && !m_visiting)
        return;
    // Touches are polled only while nothing is selected. A tap can set m_selectedFish inside this
    // call, and then the fish starts forward in the same frame.
    if (!m_selectedFish) {
        _UpdateGamePad(dt);
        if (!m_selectedFish)
            return;
    }
    GameUnit* unit = FindFishUnit(m_selectedFish);
    if (!unit)
        return;
    s_is_selecting_fish = true;
    m_selectedPath.endPoint = AquaPointInFront(SCREEN_WIDTH / 2.f, SCREEN_HEIGHT / 2.f, kAquaSelectedDepth,
                                               m_selectedPath.endPoint);
    // Past the end of the path the fish is pinned to the point in front of the camera on every
    // frame, with both motion flags off so that it stays put.
    if (m_selectedFishTimer > kAquaMoveMs) {
        unit->m_freeMotion = false;
        unit->m_normalMoving = false;
        unit->SetPosition(m_selectedPath.endPoint);
        return;
    }
    const bool arriving = m_selectedFishTimer <= kAquaMoveMs;
    m_selectedFishTimer += dt;
    // Fires once, on the frame that crosses the limit: a timer of 1190 plus 33 ms gives 1223, and
    // the next frame leaves through the branch above.
    if (arriving && m_selectedFishTimer > kAquaMoveMs)
        ui::World().FishPanelTakesOver(m_visiting);
    PlaceOnPath(m_selectedPath, AquaProgress(m_selectedFishTimer, kAquaMoveMs));
    m_bFocus = true;
}

void Aquarium::UpdateMovingTogether(int dt)
{
    m_statusTimer += dt;
    if (m_statusTimer < kAquaMoveMs) {
        const float t = AquaProgress(m_statusTimer, kAquaMoveMs);
        // The selected fish is left out here because it follows m_selectedPath, not the path
        // stored in the list.
        for (const AquariumFish& f : m_fish)
            if (f.objGuid != m_selectedFish)
                PlaceOnPath(f, t);
        if (m_selectedFish && FindFishUnit(m_selectedFish))
            FollowSelectedPath(AquaProgress(m_selectedFishTimer, kAquaMoveMs));
        return;
    }
    if (m_status == ST_LINING_UP) {
        for (AquariumFish& f : m_fish) {
            GameUnit* unit = FindFishUnit(f.objGuid);
            if (!unit)
                continue;
            unit->SetPosition(f.endPoint);
            unit->SetDirection(f.endTangent, 0);
            StepSelfMoving(unit, 200);
            eng::core::vector2d<float> screen;
            // LineUpPoint rebuilds a fish's place from screenX and screenY on each frame, so the
            // spot where it really stopped, bob included, is written back to them.
            if (SceneMgr* scene = AquaScene(); scene && Get2DPointFrom3DPosition(*scene, f.endPoint, screen)) {
                f.screenX = screen.X;
                f.screenY = screen.Y;
            }
        }
        SetStatus(ST_LINED_UP);
        m_idleTime = 0;
        return;
    }
    SetStatus(ST_FREE);
    for (const AquariumFish& f : m_fish)
        if (GameUnit* unit = f.objGuid != m_selectedFish ? FindFishUnit(f.objGuid) : nullptr) {
            unit->m_isAI = true;
            unit->m_normalMoving = true;
        }
    if (m_selectedFish)
        m_selectedFishTimer = kAquaMoveMs;
    for (const AquariumFish& f : m_fish)
        if (f.objGuid != m_selectedFish)
            PlaceOnPath(f, 1);
}

// Runs one movement step with m_normalMoving forced on and then restores the flag, so a fish held
// in place doesn't start swimming by itself.
void Aquarium::StepSelfMoving(GameUnit* unit, int ms)
{
    const bool was = unit->m_normalMoving;
    unit->m_normalMoving = true;
    unit->UpdateNormalMoving(ms);
    unit->m_normalMoving = was;
}

void Aquarium::UpdateLinedUp(int dt)
{
    // Restarts from 0 shortly before the 32-bit counter would overflow: with dt = 16, any value
    // above 4294966279 resets it.
    m_idleTime = m_idleTime > 4294966295u - static_cast<uint32_t>(dt) ? 0 : m_idleTime + static_cast<uint32_t>(dt);
    CopyCameraRotation();
    const Vec3 facing = TurnByCamera(default_fish_direction);
    const int end = std::min(m_pageFirst + m_pageSize, static_cast<int>(m_fish.size()));
    for (int i = std::max(m_pageFirst, 0); i < end; ++i) {
        const AquariumFish& f = m_fish[i];
        GameUnit* unit = FindFishUnit(f.objGuid);
        if (!unit)
            continue;
        Vec3 point = LineUpPoint(f);
        // Time is scaled to seconds, so one full bob takes about 6.3 seconds and reaches 0.3 units
        // up and down.
        point.Y += kAquaBob * std::sin(static_cast<float>(m_idleTime) * 0.001f + m_idlePhases[i % kFishPerPage]);
        unit->SetPosition(point);
        unit->SetDirection(facing, 0);
        StepSelfMoving(unit, 10);
    }
    if (ui::World().HomeScreenShown() || ui::World().VisitScreenShown())
        _UpdateGamePad(dt);
}

void Aquarium::UpdatePageSlide(int dt)
{
    m_statusTimer += dt;
    if (m_statusTimer <= kAquaPageSlideMs) {
        const float along = static_cast<float>(m_statusTimer) / kAquaPageSlideMs * m_slideDistance;
        // Fish of all pages shift by the same amount, so the outgoing and incoming pages move as
        // one row.
        for (const AquariumFish& f : m_fish)
            if (GameUnit* unit = FindFishUnit(f.objGuid))
                unit->SetPosition(f.endPoint - m_slideDirection * along);
        return;
    }
    SetStatus(ST_LINED_UP);
    // The order matters: LineUpPoint below needs the new screen positions, and the new endPoint
    // values are the starting places of the next slide.
    CalculateAllPagesScreenPositions();
    SetPageWindow();
    for (AquariumFish& f : m_fish) {
        f.endPoint = LineUpPoint(f);
        if (GameUnit* unit = FindFishUnit(f.objGuid))
            unit->SetPosition(f.endPoint);
    }
}

void Aquarium::UpdateSelectedReturn(int dt)
{
    m_statusTimer += dt;
    if (m_statusTimer < kAquaMoveMs) {
        PlaceOnPath(m_selectedPath, AquaProgress(m_statusTimer, kAquaMoveMs));
        return;
    }
    if (GameUnit* unit = FindFishUnit(m_selectedFish)) {
        unit->SetPosition(m_selectedPath.endPoint);
        if (m_selectedPath.endTangent.getLength() != 0)
            unit->SetDirection(m_selectedPath.endTangent, 0);
        unit->m_isAI = true;
    }
    // The selection is cleared only after the fish has been placed and given back to the AI, since
    // the lookup above needs its id.
    m_selectedFishTimer = 0;
    m_selectedFish = 0;
    SetStatus(ST_FREE);
}

// ---- touches ----

bool Aquarium::IsTap(int pressMs, float dx, float dy)
{
    return pressMs > 0 && pressMs < kAquaLongestTapMs && dx * dx + dy * dy <= 100;
}

// Time adds up while the pad is held, and the press is judged on the first update after release.
// Presses that last too long are dropped there without looking for a target.
void Aquarium::_UpdateGamePad(int dt)
{
    if (!ui::World().TutorialMasksScreen() && ui::World().MenuHoldsATouch())
        return;
    if (CTouchPad::IsPadTouched()) {
        const uint64_t grown = static_cast<uint64_t>(m_pressTimer) + static_cast<uint64_t>(std::max(dt, 0));
        // Near the 32-bit limit the timer falls back to 601, which still counts as too long, so a
        // very long hold can't wrap round into a tap.
        m_pressTimer = grown > 4294957295u ? kAquaLongestTapMs + 1 : static_cast<uint32_t>(grown);
        return;
    }
    if (m_pressTimer == 0)
        return;
    if (m_pressTimer >= static_cast<uint32_t>(kAquaLongestTapMs)) {
        m_pressTimer = 0;
        return;
    }
    GameUnit* touched = _HandleTargetSelect();
    m_pressTimer = 0;
    if (!touched)
        return;
    if (touched->IsKind(kAquaFishKind)) {
        TouchFish(touched);
    } else if (touched->IsKind(KIND_NPC)) {
        TouchDecoration(touched);
    }
}

// In the line-up, a tap sends the whole group back and brings the touched fish forward. In other
// statuses besides free swim nothing is selected, but FishTouched is still reported.
void Aquarium::TouchFish(GameUnit* touched)
{
    if (m_status == ST_FREE) {
        SelectFish(touched);
    } else if (m_status == ST_LINED_UP) {
        m_statusTimer = 0;
        g_bChooseAquarium = true;
        StartSwimBackAll();
        SelectFish(touched);
    }
    ui::World().FishTouched();
}

bool Aquarium::TouchesHeldBack() const
{
    return !_canPlay || GameNPC::s_bNpcClicked || ui::World().TankTouchesHeld(m_tutorialTargetFish != 0);
}

GameUnit* Aquarium::_HandleTargetSelect()
{
    if (TouchesHeldBack())
        return nullptr;
    // Slots without a finished touch, or released on a menu, are passed over. The first slot that
    // remains decides the outcome: if it fails a test below, later slots are not tried.
    for (int slot = 0; slot < CTouchPad::kSlots; ++slot) {
        if (ui::World().TouchReleasedOnMenu(slot))
            continue;
        int ex = 0, ey = 0;
        const bool doubleTap = CTouchPad::IsDoubleTap(slot);
        if (!CTouchPad::GetTouchEndPoint(slot, ex, ey) && !doubleTap)
            continue;
        if (!doubleTap && !CTouchPad::IsPadReleased(slot))
            return nullptr;
        // A released touch keeps its first and last points, though it no longer counts as held.
        int fx = 0, fy = 0, lx = 0, ly = 0;
        CTouchPad::GetFirstTouchPoint(slot, fx, fy);
        CTouchPad::GetLastTouchPoint(slot, lx, ly);
        if (lx < 0 || lx > SCREEN_WIDTH || ly < 0 || ly > SCREEN_HEIGHT || (lx == 0 && ly == 0))
            return nullptr;
        // The duration was already checked by _UpdateGamePad, so a press time of 1 passes that
        // part and only the distance is tested.
        if (!IsTap(1, static_cast<float>(lx - fx), static_cast<float>(ly - fy)))
            return nullptr;
        return PickAt(static_cast<float>(lx), static_cast<float>(ly));
    }
    return nullptr;
}

GameUnit* Aquarium::PickAt(float x, float y) const
{
    SceneMgr* scene = AquaScene();
    if (!scene || !scene->GetActiveCameraSceneNode())
        return nullptr;
    eng::core::line3d<float> ray;
    GetRayFrom2DPoint(*scene, {x, y}, ray);
    const auto hit = [&ray](const GameUnit* unit) {
        const Model* model = unit ? unit->GetModel() : nullptr;
        return model && model->IsVisible() && model->GetBoundingBox().intersectsWithLine(ray);
    };
    // No decoration is marked as excluded from picking: every visible one may be touched.
    if (g_bChooseAquarium)
        for (const std::vector<uint64_t>& list : m_unitModels)
            for (uint64_t id : list)
                if (GameUnit* unit = FindDecoration(id); hit(unit))
                    return unit;
    for (const AquariumFish& f : m_fish) {
        GameUnit* unit = FindFishUnit(f.objGuid);
        if (!hit(unit))
            continue;
        // During the tutorial the first fish hit must be the target; any other ends the search
        // with no pick.
        if (m_tutorialTargetFish && f.objGuid != m_tutorialTargetFish)
            return nullptr;
        return unit;
    }
    return nullptr;
}

void Aquarium::SelectFish(GameUnit* unit)
{
    if (!unit)
        return;
    if (TuitionParser* parser = TuitionParser::s_instance.get())
        parser->m_selectedFish = unit;
    m_selectedFish = unit->GetGUID();
    unit->m_isAI = false;
    unit->m_normalMoving = true;
    // Needed before TurnByCamera below, which would otherwise use the rotation of an earlier
    // frame.
    CopyCameraRotation();
    m_selectedPath = AquariumFish();
    m_selectedPath.objGuid = m_selectedFish;
    // A provisional end at the line-up depth: UpdateFreeSwim and FollowSelectedPath replace it
    // with the nearer selected depth before they place the fish.
    m_selectedPath.endPoint = AquaPointInFront(SCREEN_WIDTH / 2.f, SCREEN_HEIGHT / 2.f, kAquaLineUpDepth,
                                               unit->GetPosition());
    m_selectedPath.endTangent = TurnByCamera(default_fish_direction);
    m_selectedPath.startPoint = unit->GetPosition();
    m_selectedPath.startTangent = unit->GetDirection() * 10;
    m_selectedFishTimer = 0;
    m_selectedIndex = SelectedListIndex();
}

// ---- the tutorial's pointer ----

bool Aquarium::PointerMayChoose(uint64_t id, int race) const
{
    if (race > 0) {
        const auto* player = dynamic_cast<const Player*>(FindFishUnit(id));
        return player && static_cast<int>(player->m_race) == race;
    }
    const CGameSession* session = CGameSession::s_instance.get();
    return !session || session->m_characterGuid != id;
}

bool Aquarium::DrawAnimOnFish(int anim, const eng::core::vector2d<float>& offset, eng::core::vector2d<float>& pos,
                              bool pick, int race)
{
    SceneMgr* scene = AquaScene();
    if (!scene || !scene->GetActiveCamera())
        return false;
    // With a single fish there is nothing to choose, so it is pointed at whatever its race and no
    // target is recorded.
    const bool choosing = pick && m_fish.size() > 1;
    const eng::core::vector2d<float> centre(SCREEN_WIDTH / 2.f, SCREEN_HEIGHT / 2.f);
    uint64_t winner = 0;
    eng::core::vector2d<float> winnerAt;
    float nearest = 0;
    for (const AquariumFish& f : m_fish) {
        GameUnit* unit = FindFishUnit(f.objGuid);
        Model* model = unit ? unit->GetModel() : nullptr;
        if (!model || !model->IsVisible() || (choosing && !PointerMayChoose(f.objGuid, race)))
            continue;
        eng::core::vector2d<float> at;
        if (!Get2DPointFrom3DPosition(*scene, unit->GetPosition() + Vec3(0, kAquaPointerHeight, 0), at))
            continue;
        const float d = (at - centre).getLengthSQ();
        // Keeps the fish nearest the screen centre; on a tie the earlier one stays.
        if (!winner || d < nearest) {
            winner = f.objGuid;
            winnerAt = at;
            nearest = d;
        }
    }
    if (!winner)
        return false;
    // Storing the target limits PickAt to this fish and is also reported through TouchesHeldBack.
    if (choosing)
        m_tutorialTargetFish = winner;
    // Turns screen pixels into the interface's own coordinates. `offset` is not part of `pos`, so
    // the caller gets the bare position in both cases below.
    pos.X = winnerAt.X / scaling_X_swf - res_2_fullscreenres_offset_X_swf;
    pos.Y = winnerAt.Y / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf;
    if (anim < 0)
        ui::Hud().ShowLessonArrow(kAquaPointerArrowDown, pos, offset);
    else
        ui::Hud().ShowLessonAnim(anim, pos + offset);
    return true;
}
