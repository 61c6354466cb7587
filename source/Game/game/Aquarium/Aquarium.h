#pragma once
// The home fish tank: the fish it shows (the player's own, or a visited player's), the
// player's own list, the selection, the line-up pages and the three most recent fish, which
// survive in the per-device settings. Used on the game thread only.
#include "base/thread/Singleton.h"
#include "eng/core/matrix4.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class INetPacket;
class GameUnit;
class Model;
class PlayGround;
namespace vkrn {
class User;
}
namespace eng {
namespace scene {
class BlackScreenSceneNode;
}
} // namespace eng

// Tank bounds; a fish swims freely inside them.
extern float aquarium_min_x, aquarium_max_x;
extern float aquarium_min_y, aquarium_max_y;
extern float aquarium_min_z, aquarium_max_z;
// Set while a fish is being chosen or lined up.
extern bool s_is_selecting_fish;
// Where the trophy podium and the ring bottle stand.
extern const eng::core::vector3d<float> _aquarium_trophy_pos;
extern const eng::core::vector3d<float> _aquarium_bottle_pos;

class Aquarium : public Singleton<Aquarium> {
public:
    typedef eng::core::vector3d<float> Vec3;

    static constexpr int kFishPerPage = 9;
    static constexpr int kRecentSlots = 3;
    // The high half of a fish's object id.
    static constexpr uint64_t kFishKind = 0x480AULL << 32;

    // The two lists of decoration units a touch may pick before the fish.
    enum UnitModelType { UNIT_MODEL_SCENE = 0, UNIT_MODEL_EXTRA = 1, UNIT_MODEL_TYPES = 2 };

    enum Status { ST_FREE = 0, ST_LINING_UP = 1, ST_LINED_UP = 2, ST_SWIM_BACK = 3, ST_PAGE_SLIDE = 4,
                  ST_SELECTED_RETURN = 7 };

    struct AquariumFish {
        uint64_t objGuid = 0;
        Vec3 startPoint, startTangent, endPoint, endTangent;
        float screenX = 0, screenY = 0;
        // 3 the most recent fish, 2 the second, 1 the third, 0 not recent.
        int recentRank = 0;
        // Arrival order; later fish line up first among equal ranks.
        uint32_t arrival = 0;
    };

    Aquarium();
    ~Aquarium() override;

    // Hangs the dimmer under the scene's root.
    void Init();
    void Reset();
    void Update(int dt);
    void UpdateStatus(int dt);

    // ---- building (the game session) ----
    // Rebuilds the tank from a fish list: a u32 count, then per fish its u64 object id and
    // character record. False when the list ended before its count.
    bool InitAquariumFromCreatePacket(INetPacket& p);
    void InitAquarium();
    // Reads one fish at the packet's position; false when the packet holds no further fish.
    bool CreateFishFromPacket(INetPacket& p, PlayGround* playGround);
    void RemoveFish(uint64_t id);

    // ---- lists (own: the player's own fish, else the displayed ones) ----
    int GetFishNum(bool own) const { return static_cast<int>(List(own).size()); }
    uint64_t GetFishByIndex(int index, bool own) const;
    int GetFishIndexByObjGuid(uint64_t id, bool own) const;
    bool HasFish(uint64_t id, bool own) const;
    int GetFishNumByRaceId(int race, bool own) const;
    int PrevFishIndex(int i, bool own) const;
    int NextFishIndex(int i, bool own) const;
    uint64_t GetFirstFish() const { return GetFishByIndex(0, false); }

    // ---- selection ----
    uint64_t GetSelectedIdleFish() const { return m_selectedFish; }
    // The chosen fish's position; false without a chosen fish or its unit.
    bool GetSelectedFishPosition(Vec3& position) const;
    // The fish panel shows the dimmer behind the chosen fish exactly while it is shown itself.
    void ShowDimmer(bool show);
    const eng::scene::BlackScreenSceneNode* GetDimmer() const { return m_dimmer; }
    bool IsSelectedFishHero() const;
    // No target selection is pending in the tank.
    int GetSelectTargetIndex() const { return -1; }
    void SelectFish(GameUnit* unit);
    void AutoSelectFish();
    void SaveSelectedFish(uint64_t id);
    void _RemoveRecentFish(uint64_t id);
    void ResetSelectedIdleFish();
    void WillGoToOtherAquarium();
    void FishSwimBack();
    void SwimbackSelectedFish();
    // Back from the fish panel: every fish swims back and the previous fish comes forward again.
    void SelectOldFish();
    // The fish panel's arrows: the next (previous) fish of the tank takes the chosen one's place,
    // wrapping at the ends.
    void NextSelectFish();
    void PrevSelectFish();
    // The fish panel opening with no fish chosen: the fish at the chosen index comes back where
    // the panel last left it.
    void ResetSelectFish();
    void SetSelectFishRotateAndPos(const eng::core::quaternion& rotation, const Vec3& position);

    // ---- line-up pages ----
    void PlayerFishLineUp();
    void NextPage();
    void PrePage();
    bool IsHaveNextPage() const { return m_curPage < m_pageCount - 1; }
    bool IsHavePrePage() const { return m_curPage > 0; }
    void RecalculateCurPage();

    // ---- paths and slots ----
    static void _GetPointOnHermiteCurve(const AquariumFish& f, float t, Vec3& position, Vec3& tangent);
    // Screen slots of the displayed fish first .. first + count - 1; pageOffset screens to the right.
    void _CalculateScreenPosition(int first, int count, int pageOffset);
    void _CalculateLineUpParameters();
    void _CalculatePageChangeParameters();
    void _CalculateSwimBackParameters();
    const AquariumFish& GetEntry(int index) const { return m_fish[index]; }

    // ---- the tutorial's pointer ----
    // Points the tutorial overlay at the fish nearest the screen's centre (an arrow for a negative
    // animation id); pos gets its movie point. With pick and more than one fish the current fish
    // is passed over (race 0) or only fish of that race count, and the one found becomes the only
    // fish a touch may choose. False when no fish is drawn.
    bool DrawAnimOnFish(int anim, const eng::core::vector2d<float>& offset, eng::core::vector2d<float>& pos,
                        bool pick, int race);

    // ---- touches ----
    // A press short and still enough to choose something.
    static bool IsTap(int pressMs, float dx, float dy);
    void _UpdateGamePad(int dt);
    GameUnit* _HandleTargetSelect();

    int GetStatus() const { return m_status; }
    int GetCurPage() const { return m_curPage; }
    int GetPageCount() const { return m_pageCount; }
    int GetPageFirst() const { return m_pageFirst; }
    int GetPageSize() const { return m_pageSize; }
    const std::array<uint64_t, kRecentSlots>& GetRecentFish() const { return m_recentFish; }

    // Set while the tank shows another player's fish.
    bool m_visiting = false;
    uint64_t m_tutorialTargetFish = 0;
    bool m_bFocus = false;

    // ---- decorations: the trophy podium with its trophy, the ring bottle with its ring ----
    // The podium and the bottle while the object server knows them; null without one.
    GameUnit* GetTrophyPodiumNpc3D() const;
    GameUnit* GetRingBottleNpc3D() const;
    GameUnit* GetTrophyNpc3D() const;
    // The owner's trophy follows the honour points; unchanged points rebuild nothing.
    void UpdateMyTrophyModel();
    // Shows the podium for the owner's honour (hidden in the own tank while the rank feature is
    // locked), creating it when needed, and puts the trophy of the honour level on it.
    // `honourPoints`: the owner's honour points (game attribute 33; value 8 of an account record).
    // `honourLevel`: the owner's honour level (game attribute 34, or the level the honour tables
    // give for the points), which picks the trophy. Both go to the visit screen in this order.
    void UpdateTrophyModel(unsigned honourPoints, unsigned honourLevel);
    void RefreshTrophyModel(unsigned points);
    void ShowTrophyModel(bool show);
    void UpdateRingBottleModel();
    void UpdateRingRotate(int dt);
    // Spawns a decoration creature of `kind` into `slot` unless the slot's unit still exists.
    void InitUnitModel(uint64_t& slot, int kind, const Vec3& position, const Vec3& facing, const Vec3* scale,
                       UnitModelType list);
    bool IsDecoration(uint64_t id) const;
    int GetCurTrophyId() const { return m_curTrophyId; }
    int GetCurRingItem() const { return m_curRingItem; }
    const Model* GetRingModel() const { return m_ringModel.get(); }
    float GetRingAngleY() const { return m_ringAngles.Y; }
    // The effect played on the podium when its first trophy came, -1 before.
    int GetTrophyEffect() const { return m_trophyEffect; }
    // The owner's rank and points last handed to the podium.
    unsigned m_trophyHonourPoints = 0;
    unsigned m_trophyHonourLevel = 0;

private:
    const std::vector<AquariumFish>& List(bool own) const { return own ? m_ownFish : m_fish; }
    void ClearUnits();
    void LoadRecentFish();
    void SaveRecentFish();
    void MakeCurrentAndMostRecent(uint64_t id);
    void SortAndPage();
    void ResetPages();
    void SetPageWindow();
    void StartSwimBackAll();
    int RecentRankOf(uint64_t id) const;
    GameUnit* FindFishUnit(uint64_t id) const;
    void PlaceNewFish(GameUnit* fish, PlayGround* playGround);
    // A new fish's first step, at its tank speed and swimming.
    static void StartSwimming(GameUnit* fish);
    // Roaming (patrols on its own), self-moving (runs its own movement step) and free motion
    // (turns to where it swims) together: a fish let go of, or held in front of the camera.
    static void SetFishFree(GameUnit* fish, bool free);
    // One movement step that runs as if the unit moved itself.
    static void StepSelfMoving(GameUnit* unit, int ms);
    static bool ShowsOtherTank();
    void SetStatus(int status);
    // The chosen fish and the fish at `index` change places; that fish becomes the chosen one.
    void SwapSelectedWith(int index);
    int SelectedListIndex() const;

    // Scene steps.
    Vec3 TurnByCamera(const Vec3& v) const;
    void CopyCameraRotation();
    void CalculateAllPagesScreenPositions();
    Vec3 LineUpPoint(const AquariumFish& f) const;
    static bool InsideTankXZ(const Vec3& p);
    static Vec3 RandomTankPoint();
    void PlaceOnPath(const AquariumFish& f, float t);
    void FollowSelectedPath(float t);
    void UpdateFreeSwim(int dt);
    void UpdateMovingTogether(int dt);
    void UpdateLinedUp(int dt);
    void UpdatePageSlide(int dt);
    void UpdateSelectedReturn(int dt);
    // A touch at a screen point: in the free-swim view a decoration first, then a fish.
    GameUnit* PickAt(float x, float y) const;
    // The podium or trophy opens the trophy screen, the own tank's bottle the friend list.
    void TouchDecoration(GameUnit* unit);
    void TouchFish(GameUnit* unit);
    // A wait, a tutorial step, a menu creature's click or a tip holds touches away from the tank.
    bool TouchesHeldBack() const;
    bool PointerMayChoose(uint64_t id, int race) const;

    // Decoration steps.
    GameUnit* FindDecoration(uint64_t id) const;
    // The owner whose decorations show: the player, or the visited owner while visiting (null
    // when the platform client does not hold that user yet).
    const vkrn::User* DecorationOwner() const;
    int RingItemOfOwner() const;
    int RingItemOfIndex(int index) const;
    void RemoveTrophyUnit();
    void PlaceTrophy(GameUnit* podium, int trophyId, bool weekTrophy, unsigned points);
    void StartTrophyEffect(GameUnit* podium);
    void ShowDecoration(uint64_t id, bool show);
    void PutRingOn(GameUnit* bottle, int item);
    // The tank was rebuilt: its decoration units went with the old objects.
    void ForgetDecorations();

    std::vector<AquariumFish> m_fish;
    std::vector<AquariumFish> m_ownFish;
    std::array<uint64_t, kRecentSlots> m_recentFish{};
    uint64_t m_prevSelectedFish = 0;
    uint64_t m_selectedFish = 0;
    AquariumFish m_selectedPath;
    int m_selectedFishTimer = 0;
    int m_selectedIndex = 0;
    eng::core::quaternion m_savedRotation;
    Vec3 m_savedPosition;
    int m_status = ST_FREE;
    int m_statusTimer = 0;
    uint32_t m_pressTimer = 0;
    uint32_t m_idleTime = 0;
    eng::core::CMatrix4<float> m_cameraRotation;
    std::array<float, kFishPerPage> m_idlePhases{};
    int m_pageCount = 0;
    int m_curPage = 0;
    int m_pageFirst = 0;
    int m_pageSize = 0;
    Vec3 m_slideDirection;
    float m_slideDistance = 0;
    int m_curTrophyId = -1;
    int m_curRingItem = -1;
    // The last ring index found outside the ring table, said once.
    mutable int m_badRingIndex = 0;
    uint64_t m_podiumGuid = 0;
    uint64_t m_trophyGuid = 0;
    uint64_t m_bottleGuid = 0;
    std::array<std::vector<uint64_t>, UNIT_MODEL_TYPES> m_unitModels;
    std::unique_ptr<Model> m_ringModel;
    Vec3 m_ringAngles;
    int m_trophyEffect = -1;
    uint32_t m_arrivals = 0;
    eng::scene::BlackScreenSceneNode* m_dimmer = nullptr;
};
