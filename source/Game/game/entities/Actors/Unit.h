#pragma once
// A creature that moves in a match: other players' fish, computer-controlled creatures,
// thrown items in flight and the hero all derive from it.
#include "Game/data/SoundRows.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/SubstanceObject.h"
#include "Game/game/entities/Actors/AnimationManager.h"
#include "Game/game/entities/Actors/StateManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class INetPacket;
struct CombatLog;
struct MoveInfo;

// Update values a unit reads.
enum UnitValue : unsigned {
    UNIT_STATUS = 3,
    UNIT_DISPLAY_ID = 6,
    UNIT_HEALTH = 7,
    UNIT_MAX_HEALTH = 8,
    UNIT_POWER = 10,
    UNIT_MAX_POWER = 11,
    UNIT_SPEED = 19,
    UNIT_SPEED_BONUS = 20,
    UNIT_STATE_FLAGS = 23,
    UNIT_WEAPON_FIRST = 24,
    UNIT_TRACKING_RANGE = 45,
    UNIT_TARGET_SIZE_FACTOR = 53,
    UNIT_TARGET_SIZE = 54,
};

// Bits of the unit's alpha state.
enum UnitAlphaBit { ALPHA_FLASH = 2, ALPHA_SNEAK = 4, ALPHA_HIDDEN = 8 };

// One row of the alpha table: alpha set at once (-1 keep), target alpha, technique (-1 keep).
struct UnitAlphaRow {
    int setAlpha;
    int targetAlpha;
    int technique;
};
extern const UnitAlphaRow ALPHA_DATA_GLES_1[4];
extern const UnitAlphaRow ALPHA_DATA_GLES_2[4];

class Unit : public SubstanceObject {
public:
    // Bits of the unit's flags word.
    enum { UF_DEAD = 1u << 0, UF_IN_COMBAT = 1u << 1, UF_TELEPORTED = 1u << 4 };

    explicit Unit(int kind);
    ~Unit() override;

    // Life cycle.
    virtual void Init();
    virtual void SubInit() {}
    virtual void OnDead();
    virtual void OnRevive();
    void UnLoadModelsAndAnimations() override;
    void LoadModelsAndAnimations() override = 0;

    // Per frame.
    void Update(int dt) override;
    virtual void UpdateReborn(int dt);
    // A corpse lying on a slope tilts its model to the ground under its name node.
    void AlignCorpseToGround();
    virtual void SubUpdate(int dt);
    virtual void UpdatePosition(int dt);
    virtual void UpdateDisplay() {}
    virtual void UpdateClientElements(int) {}
    virtual void UpdateAnim(int dt);
    // The ring on the water surface while swimming at it, splashes on jumping in and out.
    virtual void UpdateEffect(int dt);
    // A one-shot effect on the given node, or on the unit's model without one.
    void PlayEffect(const std::string& file, eng::scene::ISceneNode* node);
    int GetWaterEffect() const { return m_waterEffect; }
    void DestroyWaterEffect();
    virtual void UpdateSpellChantTime(int dt);
    void Render() override;
    virtual void RenderCreatureStatus() {}

    // Packets.
    void LoadFromCreatePacket(INetPacket& packet) override;
    virtual void LoadFromUpdateStatusPacket(INetPacket& packet);
    // One aura record (29 bytes); false when the packet holds no whole record.
    bool LoadAndAddAura(INetPacket& packet);

    // State queries.
    bool IsDead() const override { return (m_unitFlags & UF_DEAD) != 0; }
    // While set the unit plays its fake death and must not be deleted yet.
    virtual bool IsInFakeDeathCinematic() const { return false; }
    bool IsInCombat() const { return (m_unitFlags & UF_IN_COMBAT) != 0; }
    virtual void SetInCombat(bool) {}
    virtual void StopAttack() { m_attackState = 0; }
    bool IsOutOfControlByAuraState() const { return HasOneOfFlag(UNIT_STATE_FLAGS, 0x12); }
    bool IsMoving() const;
    bool IsSitting() const { return m_pStateMgr->GetState(STATE_TYPE_POSTURE) == POSTURE_STATE_SIT; }
    bool CastsShadow() const override { return !IsDead(); }
    // Called by the state machine in a frame in which a state became current.
    virtual void OnStateChange() {}
    virtual bool IsSwimming() const;
    bool IsDiving() const;
    virtual bool IsHostile(const Unit*) const { return false; }
    virtual bool CanAttack(const Unit* other) const;
    int GetRelationShip(const Unit* other) const;
    void SetActive(bool active) override;

    // Targets and enemies.
    Unit* GetTarget() const;
    void SetTargetGuid(uint64_t guid) { m_targetGuid = guid; }
    uint64_t GetTargetGuid() const { return m_targetGuid; }
    virtual eng::core::vector3d<float> GetCombatPosition() const;
    eng::core::vector3d<float> GetSpawnPosition() const { return m_spawnPos; }
    void SetSpawnPosition(const eng::core::vector3d<float>& position) { m_spawnPos = position; }
    virtual void AddEnemy(Unit* unit);
    bool HasEnemy(const Unit* unit) const;
    virtual void RemoveEnemy(Unit* unit);
    size_t EnemyCount() const { return m_enemies.size(); }
    void RemoveAllEnemies() { m_enemies.clear(); }

    // Combat numbers: the paced log hands one to the unit (counted), which floats it over itself
    // when the focus player's side is involved; a bite between fish also shows.
    virtual void DisplayCombatLog(CombatLog* log, bool flag);
    // Fills the event's text from its type and value.
    static void HandleCombatLogString(CombatLog* log);
    int m_combatLogsShown = 0;
    // Application ms of the last combat log shown (valid once one was).
    uint32_t m_lastCombatLogTime = 0;
    bool m_combatLogShown = false;

    // Every persistent visual the spell-effect manager keeps for this unit goes with it.
    void RemoveAllAuraVisuals();

    // Hit reactions played after a delay.
    void SetDefendResult(int result, uint64_t attacker, int delayMs, int soundId);
    void UpdateDefendResult(int dt);

    // Transparency.
    bool SetUnitAlphaState(int bit, bool on);
    void UpdateAlpha(int dt);
    int GetAlpha() const { return m_alpha; }
    int GetAlphaState() const { return m_alphaState; }

    // Name plate and head icon.
    void UpdateUnitName() override;
    void RenderName() override;
    void StopRenderName();
    // Where the name stands over the unit: the live name node while the unit falls, else the cached one.
    eng::core::vector3d<float> GetNamePlateOffset() const;
    void RefreshNamePlateOffset();
    void StartHeadIconScale() { m_headIconTimer = 1; }
    void UpdateHeadIconScale(int dt);
    float GetHeadIconScale() const { return m_headIconScale; }

    // Movement, ground and collision.
    bool MoveTowardsTarget(float dt);
    bool MoveTowardsPosition(eng::core::vector3d<float> point, float dt);
    virtual void SetMoveToTarget(bool on, bool);
    virtual void SetMoveToPosition(bool on, bool);
    int UpdateGround();
    virtual bool UpdateCollision(bool walking, bool noMove);
    virtual void SetCollisionData(bool hit, bool wall, const eng::core::vector3d<float>& normal,
                                  const eng::core::vector3d<float>& contact,
                                  const eng::core::vector3d<float>& reflected);
    virtual int GetPhysicsLevel() const { return 0; }
    void LandOnGround();
    void SetForceMoveToPosition(const eng::core::vector3d<float>& target, float speed, uint64_t guid);
    void UpdateForceMoveToPosition(int dt);
    bool IsForceMoving() const { return m_forceMove.active; }
    void SetUnitTeleported();
    void InitMoveInfo(MoveInfo& info) const;
    virtual eng::core::vector3d<float> GetPatrolPosition() const { return GetSpawnPosition(); }
    virtual bool BlockDirChange() const { return false; }
    virtual void SetOriginDirection(const eng::core::vector3d<float>&) {}
    virtual bool MeleeAttackInRange() const;
    virtual bool MeleeAttackOutRange() const;
    virtual bool RangeAttackInRange() const;
    virtual bool OutOfTrackingRange() const;
    // Walls and floors the hero climbs (units per unit moved); other units climb 3.
    float GetClimbFactor() const;

    // Dialog, cinematic, stand state and the rest.
    void ShowDialog(bool show, const char* text);
    void SetCinematic(bool on) { m_cinematic = on; }
    bool IsCinematic() const { return m_cinematic; }
    virtual bool SetStandState(int state);
    int GetStandState() const { return m_standState; }
    // Combat, animation and sounds.
    virtual void StartMeleeAttack();
    virtual void StartRangeAttack();
    void EnableRangeAttack();
    // Throws a missile at a drawn target from the ranged weapon's grip and enters the shooting state.
    virtual void RangeAttackLaunch(uint64_t target, unsigned spell, float speed);
    void GetWeaponNodeWhenFold();
    virtual void SetSecAnm(const char* name) { m_secAnm = name ? name : ""; }
    virtual void SetPrimAnm(const char* name)
    {
        m_primAnm = name ? name : "";
        m_primAnmSpeed = 1.0f;
    }
    void SetPrimAnimBlock(const char* name) { m_primAnmBlock = name ? name : ""; }
    void SetCustomAnimState(int animId, int, bool, int, int, int);
    // Ends a looped action animation; when it is the action state's own, the action state ends too.
    void StopLoopedActionAnim(int animationId);
    virtual std::string GetWeaponTypeName(int) const { return {}; }
    virtual int GetWeaponDisplayInfo(int) const { return -1; }
    virtual int GetWeaponIdlePos() const { return 1; }
    virtual std::string GetSoundByWeaponSlot(int, int) const { return {}; }
    static const char* GetSoundStringByWeaponType(int type, int state);
    virtual void LoadSoundSolution();
    unsigned GetSoundIDByState(int state) const;
    // The pitch of this unit's 3D sounds (creatures sound higher the bigger they are scaled).
    float GetSfxPitch() const;
    // The creature's display scale in percent (100 when it has no display row).
    unsigned GetScaleRate() const;
    // The sound's key (0 when nothing plays).
    int Play3DSfx(const char* soundName);
    int Play3DSfx(int soundId);
    enum CastBarType { CAST_NONE = 0, CAST_CAST = 1, CAST_CHANNEL = 2 };
    void SetSpellCastTime(unsigned start, unsigned end, int type, unsigned castId);
    // The text of a combat number: "+n" for heals and gains, the number alone otherwise; an
    // event of type 0 keeps its text.
    static std::string CombatNumberText(unsigned type, int value, const std::string& current);
    void ResetIdleAnimTimer();
    void CancelTask();
    virtual void ResetCameraAngle() {}
    virtual void UpdateFollowCamera() {}
    // The scene's camera follows this unit from its default place.
    virtual void UpdateFollowCameraTarget();
    const WATER_INFO& GetWaterInfo() const { return m_water; }
    StateManager* GetStateManager() const { return m_pStateMgr.get(); }
    AnimationManager* GetAnimationManager() const { return m_pAnimMgr.get(); }
    AnimationStateManager* GetAnimationStateManager() const { return m_pAnimStateMgr.get(); }
    // A unit that keeps its pose for good (a decoration) needs no animation states.
    void DeleteAnimationStateManager() { m_pAnimStateMgr.reset(); }

    // Animation.
    std::string m_primAnm;
    std::string m_curPrimAnm;
    std::string m_secAnm;
    std::string m_curSecAnm;
    float m_primAnmSpeed = 1.0f;
    float m_runAnimScale = 0.0f;
    int m_primBlend = 150;
    int m_secBlend = 0;
    std::string m_primAnmBlock;
    bool m_primPlaying = false;
    std::string m_pendingSecAnm;
    bool m_bPendingSecAnm = false;

    bool m_forceCollision = false;
    int m_weaponNodes[3] = {-1, -1, -1};
    // Weapons in the main hand, off hand and third slot (-1 none, -2 ask GetWeaponDisplayInfo).
    int m_weaponDisplayIds[3] = {-1, -1, -1};
    bool m_showWeapons = false;
    bool m_weaponChangePending = false;
    // No hurt animation while set.
    bool m_hurtSilenced = false;
    int m_team = 0;
    bool m_deathPose = true;
    bool m_rotationDirty = true;
    float m_sizeFactor = 1.0f;
    int m_standState = 0;

    // Transparency.
    int m_alphaState = 1;
    int m_alphaRow = -1;
    // A row chosen since the last alpha step: its alpha is written once even when it holds still.
    bool m_alphaRowChanged = false;
    int m_alpha = 255;

    WATER_INFO m_water;
    // The looping water-surface ring and the liquid it was made for.
    int m_waterEffect = -1;
    int m_waterEffectLiquid = -1;

    // Targeting.
    uint64_t m_targetGuid = 0;
    bool m_moveToTarget = false;
    bool m_moveToPosition = false;
    eng::core::vector3d<float> m_moveToPoint;

    bool m_cinematic = false;
    eng::core::vector3d<float> m_spawnPos;
    const char* m_dialogText = nullptr;
    bool m_dialogShown = false;

    // The timer cell set by Init, and the idle-animation timer.
    int m_initTimer = -1;
    uint32_t m_idleStart = 0;
    int m_idleElapsed = 0;
    int m_idleDelay = 0;

    bool m_forceGroundUpdate = true;
    // 0 none, 1 melee, 2 ranged.
    int m_attackState = 0;
    // The server's faction and quest-giver status of the unit.
    uint32_t m_faction = 0;
    uint32_t m_giverStatus = 0;
    uint32_t m_unitFlags = 0;
    bool m_teleported = false;
    eng::core::vector3d<float> m_namePlateOffset;

    struct DefendResult {
        uint64_t attacker = 0;
        int result = 0;
        int delay = 0;
        int soundId = 0;
    } m_defend;

    bool m_canMove = true;
    bool m_noFacing = false;
    // The hero's steering angle (radians), carried in movement records.
    float m_steerAngle = 0;
    bool m_slide = false;
    struct CollisionResult {
        bool hit = false;
        bool wall = false;
        eng::core::vector3d<float> normal;
        eng::core::vector3d<float> contact;
        eng::core::vector3d<float> reflected;
    } m_collision;
    struct ForceMove {
        bool active = false;
        eng::core::vector3d<float> target;
        eng::core::vector3d<float> sample;
        int stuckMs = 0;
        float speed = 0;
        uint64_t guid = 0;
    } m_forceMove;
    int m_lastDt = 0;
    int m_loadJob = -1;
    int m_headIconTimer = 0;
    float m_headIconScale = 1.2f;
    SoundSolution m_soundSolution;
    struct CastBar {
        int type = 0;
        unsigned progress = 0;
        unsigned end = 0;
        unsigned castId = 0;
    } m_castBar;
    // Set while the unit casts; the end of a computer player's cast clears it.
    bool m_casting = false;
    // The movement and posture a landing ends in (a unit that walked off a ledge stops and stands).
    int m_afterLandingStates[2] = {MOVEMENT_STATE_STOP, POSTURE_STATE_LANDSTAND};
    // Aura records read from create packets; a unit with a model shows each as an aura visual.
    int m_aurasRead = 0;

protected:
    void ApplyAlphaRow();

    std::unique_ptr<StateManager> m_pStateMgr;
    std::unique_ptr<AnimationManager> m_pAnimMgr;
    std::unique_ptr<AnimationStateManager> m_pAnimStateMgr;
    std::map<uint64_t, Unit*> m_enemies;
};
