// The hero's automatic aim with its lead point, the landing marker, items granted by effects,
// the character attributes of its create packet, and the observer's focus on the next player.
#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/CreatureRows.h"
#include "Game/engine/3d/AvatarModel.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ItemStorage.h"
#include "Game/game/entities/Actors/NPC.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/ui/IHudScreens.h"
#include "Game/ui/Screens.h"
#include "base/config/Config.h"
#include "base/network/NetPacket.h"
#include "base/thread/System.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <vector>

// Aims and leads the hero's automatic throw, scales the fish energy table by the hero's
// attributes, and brings the HUD and the field in line with the followed player. A throw runs from
// PickAimTarget through CalculateFutureThrowPos to UseGameItem, which leaves a marker request that
// UpdateThrowItemAciton consumes later. The lesson pointers look for the nearest fitting fish and
// map its place to an arrow direction. SyncFocusHeroInfo is the entry to the other SyncFocusHero
// methods and passes the same player on to them. This table holds the unscaled values behind
// _fishEnergyMax.
int _fishEnergyMaxBase[6] = {100, 100, 100, 100, 100, 100};

// Writes both tables on purpose. If only _fishEnergyMax were set, values equal to the last scaled
// table would look unchanged in LoadFromCreatePacket and be scaled from the old base.
void SetFishEnergyMax(const int (&values)[6])
{
    std::copy(std::begin(values), std::end(values), _fishEnergyMaxBase);
    std::copy(std::begin(values), std::end(values), _fishEnergyMax);
}

namespace {

// Has the same value as kLastItemType in HeroItems.cpp, which UseGameItem tests again, so a new
// highest item type must be entered in both places.
constexpr int kLastAimItemType = 94;
constexpr float kAimFilterDistance = 2000.0f;
// The real aiming range. Choice starts with this as its best distance and takes only smaller ones,
// so a unit at 1500 passes the 2000 filter but is still not picked.
constexpr float kAimChoiceDistance = 1000.0f;

// Prefers the hero's own playground and falls back to the server's. The result can be null, so
// callers test it before use.
PlayGround* AimGround(const Hero& hero)
{
    if (hero.m_pPlayGround)
        return hero.m_pPlayGround;
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

// Without a game it returns 0, which is in none of the mode lists of this file.
int AimModeId()
{
    Game* game = Game::getInstance();
    return game ? game->GetGameModeID() : 0;
}

// Either bit is enough. Together they make the 0x180 of kFocusSneakFlags further down, so the two
// must change together.
bool IsSneaking(const GameUnit& unit)
{
    return unit.HasOneOfFlag(23, 0x80 | 0x100);
}

} // namespace

// Goes over the units once and keeps the nearest of three groups; a lower group counts only when
// the higher ones are empty. A unit of higher level at 900 therefore wins over one of equal level
// at 100. Returns null when nobody qualifies.
GameUnit* Hero::PickAimTarget(int itemType) const
{
    const PlayGround* ground = AimGround(*this);
    if (!ground)
        return nullptr;
    const int mode = AimModeId();
    const bool playersOnly = mode == 27 || mode == 28 || mode == 30 || mode == 36;
    // Keeps the nearest unit offered. The test is strict, so of two units at the same distance the
    // first one stays.
    struct Choice {
        GameUnit* unit = nullptr;
        float best = kAimChoiceDistance;
        void Offer(GameUnit* u, float d)
        {
            if (d < best) {
                best = d;
                unit = u;
            }
        }
    } marked, bigger, nearest;
    // Walks a copy, so the loop's iterators do not depend on the playground's own list staying
    // unchanged.
    const std::vector<GameUnit*> units = ground->m_unitList;
    for (GameUnit* unit : units) {
        if (!unit || unit == this || unit->IsInFakeDeath() || IsSneaking(*unit) || unit->GetTeamId() == GetTeamId())
            continue;
        const bool player = IsKindOf(unit->GetUInt32Value(0), KIND_PLAYER);
        const bool creature = IsKindOf(unit->GetUInt32Value(0), KIND_NPC) && unit->m_isAI;
        if (!(player || (creature && !playersOnly)))
            continue;
        // Immune to this item, or off screen.
        if (unit->HasEffect(unsigned(itemType)) || !unit->GetModel() || unit->m_culled)
            continue;
        const float d = GetDistanceFrom(unit);
        if (d > kAimFilterDistance)
            continue;
        // Item 13 goes first to units that already carry effect 7. They are offered to the other
        // groups as well, which does no harm because marked is looked at first.
        if (itemType == 13 && unit->HasEffect(7))
            marked.Offer(unit, d);
        if (unit->GetLevel() > GetLevel())
            bigger.Offer(unit, d);
        nearest.Offer(unit, d);
    }
    return marked.unit ? marked.unit : bigger.unit ? bigger.unit : nearest.unit;
}

// Throws the item in slot 0 at the picked unit's lead point with some scatter, or 10 units along
// the hero's target direction when there is no unit. If a guard fails, nothing is sent and no
// marker is requested.
void Hero::AutoUseGameItem()
{
    const PlayGround* ground = AimGround(*this);
    const int itemType = m_items[0];
    // The null test of ground has to stand before Playing() and m_paused. The range test also
    // keeps a negative item type from reaching PickAimTarget, which casts it to unsigned.
    if (!m_control || m_auraHold[0] || m_auraHold[1] || HasOneOfFlag(23, 0x16) || !ground || !ground->Playing() ||
        ground->m_paused || IsGameObserver() || itemType < 0 || itemType > kLastAimItemType ||
        IsInFakeDeath())
        return;
    vec3 target;
    if (GameUnit* unit = PickAimTarget(itemType)) {
        target = CalculateFutureThrowPos(unit, unit->GetPosition(), itemType);
        vec3 centre;
        // The scatter needs the ground point under the middle of the screen. If that cannot be
        // found, the throw goes to the exact lead point.
        if (ScenePoint(SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2, centre)) {
            centre.Y = 0;
            Config* config = Config::instance();
            // The three settings are whole numbers in hundredths of a scene unit, so the defaults
            // 50, 500 and 1000 become 0.5, 5 and 10.
            const float rmin = float(config->GetInteger("AutoUseGameItem", "randomRangeMin", 50)) * 0.01f;
            const float rmax = float(config->GetInteger("AutoUseGameItem", "randomRangeMax", 500)) * 0.01f;
            const float maxd = float(config->GetInteger("AutoUseGameItem", "maxThrowItemDist", 1000)) * 0.01f;
            // The scatter radius grows with the target's distance from the screen centre. With the
            // defaults, a target 4 away gives 4 * 4.5 / 10 = 1.8 and a radius of 2.3; from 10 on
            // it stays at 5. A maximum distance of 0 would divide by zero, so the spread becomes
            // rmax instead.
            const float spread = maxd != 0 ? (target - centre).getLength() * (rmax - rmin) / maxd : rmax;
            const float r = std::min(rmin + spread, rmax);
            const float a = System::Randf(0.0f, 6.2831855f);
            // Only the angle is random: the point is moved by exactly r in the ground plane, not
            // by anything from 0 to r.
            target += vec3(r * std::sin(a), 0, r * std::cos(a));
        }
    } else {
        target = GetPosition() + GetDirectionTar() * 10.0f;
    }
    // Never at a point off screen.
    vec2 screen;
    // Projects the target, holds it in the middle 80% of the screen and projects it back: on a
    // screen 1000 wide, X 1200 becomes 900. A target already inside makes the same trip, cut to
    // whole pixels. If either projection fails, the target stays as it was.
    if (ScreenPoint(target, screen)) {
        const int x = int(std::clamp(screen.X, SCREEN_WIDTH * 0.1f, SCREEN_WIDTH * 0.9f));
        const int y = int(std::clamp(screen.Y, SCREEN_HEIGHT * 0.1f, SCREEN_HEIGHT * 0.9f));
        vec3 onScreen;
        if (ScenePoint(x, y, onScreen))
            target = onScreen;
    }
    UseGameItem(0, itemType, target);
}

bool Hero::ScreenPoint(const vec3& at, vec2& out) const
{
    return Get2DPointFrom3DPosition(at, out);
}

Hero::vec3 Hero::CalculateFutureThrowPos(GameUnit* unit, const vec3& point, int itemType) const
{
    const PlayGround* ground = AimGround(*this);
    const GameItemRecord* record = ground ? ground->GetItemRecord(itemType) : nullptr;
    // A missing record gives speed 0, which the next test turns into an early return, so the
    // division by v in the loop never meets zero.
    const float v = record ? float(record->flightSpeed) * 0.01f : 0.0f;
    if (!unit || std::fabs(v) <= 0.001f)
        return point;
    vec3 d = unit->GetDirection();
    d.Y = 0;
    // A unit without a flat direction keeps a zero vector and is treated as standing still.
    if (d.getLength() != 0)
        d.normalize();
    const vec3 h = GetPosition();
    const float s = unit->GetSpeed();
    for (int i = 0; i < 50; ++i) {
        const float t = float(i) * 0.05f;
        // A led point lies at height 0, while the fallback returns keep the height of the given
        // point.
        const vec3 q(point.X + d.X * s * t, 0, point.Z + d.Z * s * t);
        const float dx = q.X - h.X, dz = q.Z - h.Z;
        if (std::fabs(std::sqrt(dx * dx + dz * dz) / v - t) <= 0.05f)
            return q;
    }
    return point;
}

// Carries out the marker request left by UseGameItem. The request is cleared once served, so the
// animation starts once per throw and not on each call.
void Hero::UpdateThrowItemAciton()
{
    if (!m_guide)
        return;
    if (m_markerPlaceRequest) {
        m_guide->SetPosition(m_markerPos);
        m_guide->SetVisible(true);
        m_guide->StartAnim("dile", false, 0, false);
        m_markerPlaceRequest = false;
    }
    // Flag 0x10 on the visible guide ends its display. It is cleared along with hiding, or the
    // next marker would be hidden as soon as it was placed.
    if (m_guide->IsVisible() && (m_guide->GetFlags() & 0x10)) {
        m_guide->SetVisible(false);
        m_guide->SetFlags(m_guide->GetFlags() & ~0x10u);
    }
}

// Equips something only for a record of kind 2 with a nonzero equip item; other item types are
// ignored.
void Hero::CreateItemByEffect(int itemType)
{
    const PlayGround* ground = AimGround(*this);
    const GameItemRecord* record = ground ? ground->GetItemRecord(itemType) : nullptr;
    if (record && record->kind == 2 && record->equipItemId != 0)
        m_itemStorage->EquipItemInClient(unsigned(record->equipItemId), true);
}

// The reads follow the packet's layout: the Player part, then the attributes, then the aura.
// Changing their order would misread what follows.
void Hero::LoadFromCreatePacket(INetPacket& packet)
{
    Player::LoadFromCreatePacket(packet);
    m_attributes.read(packet);
    OnAttributesRead();
    // Scaled from the kept base table, so a hero created again does not compound the factor.
    const uint32_t energy = m_attributes.Value(CharacterAttribute::kEnergyCell);
    // The energy cell is a percentage and 0 leaves the table alone. With a base of 100 and a cell
    // of 120 the result is 120, and a second creation gives 120 again instead of 144.
    if (_b_active_attribute && energy != 0) {
        // A table the match configuration wrote since the last scaling becomes the new base.
        static int s_lastScaled[6] = {};
        // s_lastScaled starts with zeros, so the first scaling takes any table that is not all
        // zero as its base. Later a difference means that someone else wrote _fishEnergyMax.
        if (!std::equal(std::begin(s_lastScaled), std::end(s_lastScaled), _fishEnergyMax))
            std::copy(_fishEnergyMax, _fishEnergyMax + 6, _fishEnergyMaxBase);
        // The product is formed in 64 bits so that it cannot overflow an int, and the division
        // cuts off fractions: 95 at 115 percent gives 109.
        for (int k = 0; k < 6; ++k)
            _fishEnergyMax[k] = int(int64_t(_fishEnergyMaxBase[k]) * energy / 100);
        std::copy(_fishEnergyMax, _fishEnergyMax + 6, s_lastScaled);
    }
    // The aura part is optional. A rest of four bytes or fewer is left unread.
    if (packet.Remaining() > 4)
        LoadAuraFromCreatePacket(packet);
}

// Refreshes the attributes and the speed copy only; the energy table is rescaled on creation, not
// here.
void Hero::LoadFromCharacterStatsPacket(INetPacket& packet)
{
    m_attributes.read(packet);
    OnAttributesRead();
}

// Must follow each m_attributes.read, or m_attributeSpeed would keep the value of the previous
// packet.
void Hero::OnAttributesRead()
{
    m_attributeSpeed = int(m_attributes.Value(CharacterAttribute::kSpeedCell));
}

void Hero::SetItemsInfo(INetPacket& packet)
{
    Player::SetItemsInfo(packet);
    ui::Hud().SkillBarChanged();
}

// Unlike the packet form, this one drops the values altogether until the match screens are up.
void Hero::SetItemsInfo(const int* values, int count)
{
    if (!ui::Hud().MatchScreensUp())
        return;
    Player::SetItemsInfo(values, count);
    ui::Hud().SkillBarChanged();
}

// Walks the players as a ring, starting after the current focus: with four players and the focus
// at index 2 it tries 3, 0, 1 and then 2 itself. A focus that is not in the list starts the walk
// at 0. If all are passed over, the focus stays where it is.
void Hero::SwitchToNextFocusPlayer(uint64_t skip)
{
    const PlayGround* ground = AimGround(*this);
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!ground || !objects)
        return;
    std::vector<Player*> players;
    // The cast turns null entries and other units into null, so one test drops both.
    for (GameUnit* unit : ground->m_unitList)
        if (auto* player = dynamic_cast<Player*>(unit))
            players.push_back(player);
    if (players.empty())
        return;
    const Unit* focus = objects->GetFocusUnit();
    const auto at = std::find(players.begin(), players.end(), focus);
    const size_t first = at == players.end() ? 0 : size_t(at - players.begin()) + 1;
    for (size_t k = 0; k < players.size(); ++k) {
        Player* next = players[(first + k) % players.size()];
        if (next->GetGUID() == skip || next == this || next->IsInFakeDeath())
            continue;
        next->SetFocus();
        // An observer also records the followed hero with the object manager, besides the focus
        // that everyone gets.
        if (IsGameObserver())
            objects->SetFocusHeroGuid(next);
        return;
    }
}

// ---- tutorial pointers ----

namespace {

// Height is left out, and the root is not needed because the results are only compared with each
// other.
float HeroFlatDistanceSq(const Unit& a, const Unit& b)
{
    const eng::core::vector3d<float> d = a.GetPosition() - b.GetPosition();
    return d.X * d.X + d.Z * d.Z;
}

// The fish's point in menu coordinates and the arrow's direction: 3 on screen, else the screen
// edge it lies beyond.
int HeroPointerAt(const GameUnit& fish, eng::core::vector2d<float>& point)
{
    float angle = 0;
    const eng::core::vector2d<float> screen = fish.GetScreenPos(4.0f, angle);
    // The point is filled in for culled fish too, since the edge arrows also need a place.
    point = {ScnXToSwfX(screen.X), ScnYToSwfY(screen.Y)};
    if (!fish.ModelCulled())
        return 3;
    // Only exactly 90, 180 and 270 select an edge; other angles give the same 3 as a fish on
    // screen.
    if (angle == 90.0f)
        return 1;
    if (angle == 180.0f)
        return 2;
    if (angle == 270.0f)
        return 0;
    return 3;
}

// The drawn computer fish with a body whose item type passes `wanted`, nearest to the hero.
template <class Wanted>
GameNPC* HeroNearestItemFish(const Hero& hero, Wanted wanted)
{
    const ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return nullptr;
    GameNPC* best = nullptr;
    float bestDistance = 0;
    for (const auto& [guid, unit] : objects->GetUnits()) {
        auto* fish = dynamic_cast<GameNPC*>(unit);
        if (!fish || !fish->GetModel() || !wanted(fish->GetItemType()))
            continue;
        const float d = HeroFlatDistanceSq(hero, *fish);
        // The null test lets the first fish in; otherwise the starting distance of 0 would keep
        // out every candidate.
        if (!best || d < bestDistance) {
            best = fish;
            bestDistance = d;
        }
    }
    return best;
}

// Accepts null, so callers can hand over a search result directly; the HUD is then not called.
void HeroShowArrowOn(GameNPC* fish, const eng::core::vector2d<float>& offset)
{
    if (!fish)
        return;
    eng::core::vector2d<float> point;
    const int direction = HeroPointerAt(*fish, point);
    ui::Hud().ShowLessonArrow(direction, point, offset);
}

} // namespace

void Hero::DrawArrowOnNPC(int itemType, const eng::core::vector2d<float>& offset)
{
    if (ui::Hud().LessonWaitsForOptions())
        return;
    // Item 5 stands for every kind of its family.
    GameNPC* fish = HeroNearestItemFish(*this, [itemType](int type) {
        if (itemType == 5)
            return type == 5 || type == 17 || type == 23 || type == 37 || type == 45;
        return type == itemType;
    });
    HeroShowArrowOn(fish, offset);
}

void Hero::DrawArrowOnNearestManualNPC()
{
    if (ui::Hud().LessonWaitsForOptions())
        return;
    HeroShowArrowOn(HeroNearestItemFish(*this, [](int type) { return ui::Hud().IsManualHitItem(type); }), {0, 0});
}

// A negative mode takes any level, 0 a lower one than the hero's, 1 the same and 2 a higher one;
// from 3 on nothing fits and the result is null. onScreen is reset first, so it is false whenever
// no fish is found.
GameNPC* Hero::FindNpcByLevel(int mode, bool& onScreen) const
{
    onScreen = false;
    const ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return nullptr;
    GameNPC* best = nullptr;
    float bestDistance = 0;
    for (const auto& [guid, unit] : objects->GetUnits()) {
        auto* fish = dynamic_cast<GameNPC*>(unit);
        if (!fish || !fish->IsKind(KIND_NPC) || !fish->m_isAI || fish->IsInFakeDeath() || !fish->GetModel())
            continue;
        const int level = fish->GetLevel();
        const bool fits = mode < 0 || (mode == 0 && level < GetLevel()) || (mode == 1 && level == GetLevel()) ||
                          (mode == 2 && level > GetLevel());
        if (!fits)
            continue;
        const float d = HeroFlatDistanceSq(*this, *fish);
        if (!best || d < bestDistance) {
            best = fish;
            bestDistance = d;
        }
    }
    if (best)
        onScreen = !best->ModelCulled();
    return best;
}

// With arrow set, anim is ignored. Otherwise the animation is shown at the fish's point and the
// arrow direction is dropped.
void Hero::DrawArrowOrHandOnAI(int mode, bool arrow, int anim)
{
    if (ui::Hud().LessonWaitsForOptions())
        return;
    bool onScreen = false;
    GameNPC* fish = FindNpcByLevel(mode, onScreen);
    if (!fish)
        return;
    if (arrow) {
        HeroShowArrowOn(fish, {0, 0});
        return;
    }
    eng::core::vector2d<float> point;
    HeroPointerAt(*fish, point);
    ui::Hud().ShowLessonAnim(anim, point);
}

// ---- the followed player ----

namespace {

// Any one of these effects on the followed player is enough to turn the ink on.
constexpr unsigned kFocusInkEffects[] = {4, 38, 44, 72, 92};
constexpr unsigned kFocusSneakFlags = 0x180;

// A body drawn with the alpha of a faded (sneaking) fish.
void FocusShowAlpha(Model& model, float alpha)
{
    // Only a full 255 gets the opaque technique. An alpha of 0.3 gives 76 and the blended one, so
    // passing 1.0 is how a body is made solid again.
    const int a = int(alpha * 255.0f);
    model.m_alphaFactor = alpha;
    model.SwitchTechnique(a == 255 ? TECH_MC : TECH_ALPHA);
    eng::video::SColor colour = model.m_fadeColor;
    colour.setAlpha(eng::u32(a));
    model.SetFadeColor(colour);
}

// The unit is on the side the screen shows: the hero's, or the followed player's for an observer.
bool FocusSeesFriend(const Hero& hero, const GameUnit& unit)
{
    if (unit.GetTeamId() == hero.GetTeamId())
        return true;
    // Only an observer borrows the followed player's side. If the session, the object manager or
    // the focus hero is missing, the unit counts as the other side's.
    CGameSession* session = CGameSession::s_instance.get();
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const bool observer = session && session->m_client.GetCurUser().IsObserver();
    const Player* focus = objects && observer ? objects->GetFocusHero() : nullptr;
    return focus && unit.GetTeamId() == focus->GetTeamId();
}

// Modes whose rank line shows the whole side's score, the side ranking first.
bool FocusRankShowsSideScore(int mode)
{
    for (int shared : {11, 12, 13, 20, 25, 28, 33})
        if (mode == shared)
            return true;
    return false;
}

} // namespace

// Finds the player's row by going from the row's user id to the room user and its GUID. The row
// index becomes the rank, so the board must already be in ranking order. Without a matching row
// the HUD is not told anything.
void Hero::SyncFocusHeroScore(Player* player)
{
    const PlayGround* ground = AimGround(*this);
    CGameSession* session = CGameSession::s_instance.get();
    IHudScreens& hud = ui::Hud();
    if (!player || !ground || !session || !hud.HasHud())
        return;
    const std::vector<ScoreBoardMember>& board = ground->m_scoreBoard;
    for (size_t i = 0; i < board.size(); ++i) {
        const GameRoomUser* user = session->m_gameRoom.GetGameRoomUser(board[i].userId);
        if (!user || user->m_guid != player->GetGUID())
            continue;
        // Counts board rows, including those without a room user. In the modes ranked one by one,
        // index 2 shows as rank 3, with kills instead of score when a kill goal is set.
        const int members = int(board.size());
        // The side's figure is the one the score board shows for these modes too.
        if (FocusRankShowsSideScore(AimModeId()))
            hud.RankScoreChanged(1, members, ground->m_seatValues[0]);
        else
            hud.RankScoreChanged(int(i) + 1, members, _i_kill_fish_times_to_finish_game > 0 ? board[i].kills : board[i].score);
        return;
    }
}

// Null records 0 as the synced focus and leaves the HUD and field as they are, because the called
// methods return at once on null.
void Hero::SyncFocusHeroInfo(Player* player)
{
    m_syncedFocus = player ? player->GetGUID() : 0;
    SyncFocusHeroScore(player);
    if (!player) {
        SyncFocusHeroPassiveGameItemsEffect(nullptr);
        SyncFocusHeroPlayGroundElements(nullptr);
        return;
    }
    // The hero's own slots stay: the copy's form carries only the first four.
    if (player != this) {
        // Copies all kItemSlots entries but passes the player's own slot number as the count. This
        // is the array form of SetItemsInfo, so it has no effect before the match screens are up.
        int items[kItemSlots];
        std::copy(player->GetIteamsInfo(), player->GetIteamsInfo() + kItemSlots, items);
        SetItemsInfo(items, player->GetItemSlotNum());
    }
    SyncFocusHeroPassiveGameItemsEffect(player);
    ui::Hud().ShowLevelExp(player->GetLevel(), player->GetLevelUpExp());
    ui::Hud().ShowTopLevelTimer(player->GetLevel() == 5 && !player->IsInFakeDeath());
    SyncFocusHeroPlayGroundElements(player);
}

void Hero::SyncFocusHeroPassiveGameItemsEffect(Player* player)
{
    if (!player)
        return;
    // m_focusInk changes only together with the HUD call, so it tells what was last drawn.
    if (ui::Hud().MatchScreensUp()) {
        const bool ink = std::any_of(std::begin(kFocusInkEffects), std::end(kFocusInkEffects),
                                     [player](unsigned bit) { return player->HasEffect(bit); });
        ui::Hud().DrawInk(ink);
        m_focusInk = ink;
    }
    // The alpha settings are in tenths: 3 gives 0.3 and 10 is solid.
    const float nearAlpha = float(_invisible_alpha_value_near) * 0.1f;
    if (Model* model = player->GetModel())
        FocusShowAlpha(*model, player->HasOneOfFlag(23, kFocusSneakFlags) ? nearAlpha : 1.0f);
    const PlayGround* ground = AimGround(*this);
    if (!ground)
        return;
    const float farAlpha = float(_invisible_alpha_value_far) * 0.1f;
    // Other sneaking players are faded by their side relative to the followed player, not to the
    // hero. Those not sneaking are skipped and keep their present alpha.
    for (GameUnit* other : ground->m_playerList) {
        if (!other || other == player || !other->GetModel() || !other->HasOneOfFlag(23, kFocusSneakFlags))
            continue;
        FocusShowAlpha(*other->GetModel(), other->GetTeamId() == player->GetTeamId() ? nearAlpha : farAlpha);
    }
}

void Hero::SyncFocusHeroPlayGroundElements(Player* player)
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    const PlayGround* ground = AimGround(*this);
    if (!player || !objects || !objects->GetHero() || !ground)
        return;
    // Players with effect 14 or 15 get their team flag texture applied again, provided their
    // appearance model is an avatar.
    for (GameUnit* unit : ground->m_playerList) {
        auto* carrier = dynamic_cast<Player*>(unit);
        if (!carrier || !(carrier->HasEffect(14) || carrier->HasEffect(15)))
            continue;
        if (auto* avatar = dynamic_cast<CAvatarModel*>(carrier->AppearanceModel()))
            carrier->ApplyTeamFlagTexture(*avatar);
    }
    // The colour comes from FocusSeesFriend, which for an observer reads the object manager's
    // focus hero and not the player argument. That focus must be up to date before this runs, or
    // the flags are painted for the previous side.
    for (GameUnit* unit : ground->m_unitList) {
        const NPCPrototype* proto = unit ? unit->GetProto() : nullptr;
        if (!proto || !unit->GetModel() || (proto->id != TEAM_FLAG_A && proto->id != TEAM_FLAG_B))
            continue;
        // A friend's planted flag is blue, the other side's red (the carried ones the other way).
        const char* file = FocusSeesFriend(*this, *unit) ? "./texture/item_flag_blue.tga" : "./texture/item_flag_red.tga";
        unit->GetModel()->ChangeTexture("item", file);
    }
}
