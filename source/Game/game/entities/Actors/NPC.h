#pragma once
// A non-player unit of a match: its look comes from the creature tables (prototype, appearance,
// display, model rows), it carries a quest-giver head icon, a loot glow, a short queue of
// cinematic emotes and the weapon queries of avatar-bodied creatures. The server moves it along
// patrol and chase paths (NPCMovement.cpp).
#include "Game/data/CreatureRows.h"
#include "Game/game/entities/Actors/GameUnit.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Hero;
class INetPacket;

// The team-flag creatures whose texture shows the viewer's side.
enum { TEAM_FLAG_A = 56, TEAM_FLAG_B = 57 };

// Quest-giver status of a creature; 0 shows no icon.
using QuestStatus = int;

class NPC : public GameUnit {
public:
    using vec3 = eng::core::vector3d<float>;
    static constexpr unsigned kPathPoints = 33;
    static constexpr unsigned kCinematicEmotes = 4;
    // The spell visual of a lootable body.
    static constexpr unsigned kLootVisual = 22;
    // Move types of the server's move packet.
    enum { MOVE_PATROL = 33, MOVE_CHASE = 44, MOVE_FIGHT_STEP = 55 };

    explicit NPC(int kind);
    ~NPC() override;

    // Binds the creature to its prototype and appearance rows; false without an appearance.
    bool InitCreature(unsigned entry, int emoteState);
    const NPCPrototype* GetProto() const override { return m_proto; }
    // The head-icon image for the giver status (empty: no icon).
    std::string GetHeadIconName() const;
    bool GetIconName(std::string& out) const;

    void LoadModelsAndAnimations() override;
    void UnLoadModelsAndAnimations() override;
    void SubInit() override;
    void UpdateDisplay() override;
    void UpdateReborn(int dt) override;
    void OnDead() override;
    void OnRevive() override;
    bool IsHeroQuestRelation() const override { return false; }

    // Head icon.
    void RefreshViewState() override;
    void RenderCreatureStatus() override;
    void EndHeadIconHandle() override;
    void CulledCallback(bool culled) override;
    QuestStatus GetGiverStatus() const;
    void SetGiverStatus(QuestStatus status);

    bool IsNPC() const;
    float GetMeleeAttackRange() const override;
    int GetScaleRate() const;
    bool GetIntersectionWithLine(const vec3& start, const vec3& dir, vec3& out) const override;

    // Weapons of avatar-bodied creatures (slots 13, 14, 15).
    std::string GetWeaponTypeName(int slot) const override;
    std::string GetSoundByWeaponSlot(int slot, int state) const override;
    int GetWeaponDisplayInfo(int inHand) const override;
    int GetWeaponIdlePos() const override { return 1; }

    // Cinematic emotes: at most four wait, each after its delay.
    void AddCinematicEmote(unsigned animId, unsigned delayMs);
    void ClearCinematicEmote();
    void UpdateCinematicEmote(int dt);
    unsigned CinematicEmoteCount() const { return m_cineCount; }

    // ---- movement along the server's paths ----
    // Reads one move packet; false when its type is not one of 33, 44 and 55.
    bool LoadFromMovePacket(INetPacket& packet);
    void LoadMovePath(INetPacket& packet, bool combat);
    vec3 GetPatrolPosition() const override;
    vec3 GetCombatPosition() const override;
    void SetMoveToTarget(bool move, bool force) override;
    void SetMoveToPosition(bool move, bool force) override;
    void FaceTowards(Unit* unit);
    void UpdateClientElements(int dt) override;
    void UpdatePosition(int dt) override;
    void SetOriginDirection(const vec3& direction) override { m_originDir = direction; }
    void BlockOriginDirectionChange(bool block) { m_blockOriginDir = block; }
    bool BlockDirChange() const override { return m_blockOriginDir; }

    uint64_t m_leaderGuid = 0;
    vec3 m_leaderOffset;
    vec3 m_patrolPath[kPathPoints];
    vec3 m_combatPath[kPathPoints];
    uint32_t m_patrolIndex = 0;
    uint32_t m_patrolCount = 0;
    uint32_t m_combatIndex = 0;
    uint32_t m_combatCount = 0;
    vec3 m_originDir;
    vec3 m_pendingFaceDir;
    bool m_pendingFace = false;
    bool m_blockOriginDir = false;
    int m_faceTurnTime = 0;
    uint32_t m_cineIndex = 0;
    uint32_t m_cineElapsed = 0;
    int m_iconShift = -1;
    uint32_t m_iconLayout = 0;
    NPCAppearance m_appearance;
    uint32_t m_entry = 0;
    uint32_t m_displayId = 0;
    uint32_t m_lootState = 0;
    intptr_t m_headIcon = 0;
    int m_iconBob = 0;
    int m_iconBobStep = 1;
    const NPCPrototype* m_proto = nullptr;

    // Unit-level state the creature keeps itself.
    bool m_isAvatar = false;
    // Units per ms added to the height while moving along a chase leg.
    float m_verticalRate = 0;
    bool m_moveMode = false;
    bool m_movementChanged = false;
    // Set by the unit's death; cleared once the death pose has been measured.
    bool m_deathPending = false;
    uint32_t m_cineCount = 0;
    uint32_t m_cineAnim[kCinematicEmotes] = {};
    uint32_t m_cineDelay[kCinematicEmotes] = {};
    // Whether the loot glow is on, as last asked of the spell visuals.
    bool m_lootGlow = false;
    // Height the head icon glides over while its layout changes.
    float m_iconShiftAmount = 0;
    // Body measures: diagonal and scale (current and target).
    float m_bodyDiagonal = 0;
    float m_curScale = 1.0f;
    float m_targetScale = 1.0f;
    // Cinematic animations asked for, in order: name and whether it loops.
    std::vector<std::pair<std::string, bool>> m_cinematicAnims;

    // Item effects of the game items (the unit layer's own step).
    void SetCinematicAnimation(const char* name, bool loop);

protected:
    // True when the viewer (or the player an observer follows) is on this creature's team.
    bool SeesOwnTeam(const Hero* hero) const;
    static bool IsObserverView();
    float HeadIconHeight();
    // Body sizes from the entity's box scaled by `scale`.
    void MeasureBody(float scale);
    // The model row's six effects hang on their nodes of a plain body (a file that fails to
    // load leaves its slot empty).
    static void AttachRowEffects(Model& model, const CreatureModelData& row);
    void ApplyLootGlow();

private:
    void ReadTarget(uint64_t guid, bool addEnemy);
    // The vertical rate of the chase leg from point `from` to the next at that speed.
    void ChaseClimbRate(uint32_t from, float speed);
};
