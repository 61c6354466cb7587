#pragma once
// Least forms of the game's unit classes that the registries make and drive: a unit of a
// match, a computer-controlled creature built in a reuse pool, and a thrown item in flight.
// The actors' own code completes them in place.
#include "Game/game/entities/Actors/ExpressionStateManager.h"
#include "Game/game/entities/Actors/Unit.h"
#include "eng/core/vector2d.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Ms into a growth at which its effect and the level texts show.
extern int _play_transform_delay;
// When the last server position of any unit was taken over (ms, the game's clock).
extern uint32_t _last;

class GameItemBullet;
class PlayGround;
struct NPCPrototype;
struct SoundSolution;

class GameUnit : public Unit {
public:
    explicit GameUnit(int kind);
    ~GameUnit() override;
    // Joins the play ground's lists.
    void Init() override;
    // Moves the unit to another arena (null none); the arena forgets it when it goes.
    void SetPlayGround(PlayGround* ground);
    // The creature row of a non-player unit (null when it has none).
    virtual const NPCPrototype* GetProto() const { return nullptr; }
    // The game item a creature carries (-1 none).
    virtual int GetItemType() const { return -1; }
    // A one-shot effect on the unit: at the named node when the model has it, else at the unit.
    int CreateEffectOnUnit(const char* file, const char* node);
    void LoadModelsAndAnimations() override {}
    // The game-unit layer after the body layer: values, facing and speed, level, energy, team,
    // the dead mark, and the game items to apply once the model is loaded.
    void LoadFromCreatePacket(INetPacket& packet) override;
    bool IsDead() const override { return Unit::IsDead() || m_bDead; }
    // Not while gone or in a fake death, nor in the big-fish modes.
    bool CastsShadow() const override;
    bool IsInFakeDeathCinematic() const override { return m_bFakeDeathCinematic; }
    void SetFocus();
    // A unit going away with the focus gives it to the hero (to nobody for the hero itself or
    // while watching), and the camera lets go of it.
    void HandOverFocus();
    int GetTeamId() const { return m_team; }

    // ---- movement the players and the hero steer ----
    using vec3 = eng::core::vector3d<float>;
    virtual void SetMovingStatus(bool moving) { m_moving = moving; }
    bool GetMovingStatus() const { return m_moving; }
    // Both are 0 while a freezing or holding aura or the no-movement status bits stop the unit.
    virtual float GetUnitSpeed() const { return MovementHeld() ? 0 : m_unitSpeed; }
    virtual float GetUnitServerSpeed() const { return MovementHeld() ? 0 : m_unitServerSpeed; }
    bool MovementHeld() const;
    void SetUnitSpeed(float speed) { m_unitSpeed = speed; }
    void SetUnitServerSpeed(float speed) { m_unitServerSpeed = speed; }
    // Turns towards the target; reports the move when it turned more than 15 degrees or the
    // moving flag changed.
    void MoveTo(const vec3& target, bool, bool moving, int);
    // The turn between two directions in degrees, as the move reports measure it.
    static float TurnDegrees(const vec3& a, const vec3& b);
    // Game packet 2375, only from the local hero while the round is not over.
    virtual void SendMoveMessage();
    // Game packet 2377.
    void SendMoveWithTargetMessage();
    // Units measure no network delay of their own; players take theirs from the create packet.
    virtual int GetPing() const { return 0; }
    // The frame's movement: the step (skipped without a play ground, while its pause holds units,
    // in the dying and teleport shows or with m_normalMoving off), the swim trail, the rings.
    void UpdatePosition(int dt) override;
    // One physics step along m_moveDir, the floor of the play ground, the chase, the facing and
    // the end of a glide; true when the force-collision flag changed (never here).
    virtual bool UpdateNormalMoving(int dt);
    // Whether the step holds the unit at the play ground's floor (_ground_y) in this mode.
    bool KeptOnFloor(int mode) const;
    // Swims one unit towards m_chaseGuid; a chase whose unit is missing, gone or dead ends.
    void UpdateChase(int dt);
    void UpdateEscape(int) {}
    // Computer fish of the home tank: one out of the tank or out of view takes a new point in it.
    virtual void UpdateAI(int dt);
    // A point of the tank at most 2 above or below the fish (held inside the tank's height).
    vec3 GenerateAIPatrol() const;
    // The shown safe-status ring stands at the unit at its scale.
    void PlaceSafeStatusRings();
    void SetphyInfoDirection(const vec3& direction) { m_physics.direction = direction; }
    // Run UpdateNormalMoving each frame.
    bool m_normalMoving = true;
    // The unit turns to where it swims while it moves (a home-tank fish let go of).
    bool m_freeMotion = false;
    // Takes over a server position; the fish swims there until it arrives.
    // A visible unit glides there over one state interval while a hero exists; any other jumps.
    virtual void SyncPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed, float sprint,
                              bool moveState, INetPacket& packet);
    // A move towards a target: a player's fish more than 5 units off, or a glide shorter than
    // one 33 ms frame, jumps. Tag 3 in the packet carries level, energy and team.
    void SyncPositionWithTarget(const vec3& position, const vec3& target, float speed, float, INetPacket& packet);
    // Jumps onto a position (spawn, rebirth); the local fish takes the focus.
    void ResetPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed);
    // Ends a glide once the remaining horizontal way fits in this frame at `speed`, or the speed
    // has run out (not for the hero).
    void ArriveAtGlide(int dt, float speed);
    // Glide set-up (false when there is no way to go), the jump, and the state it reports.
    bool StartGlide(const vec3& position, const vec3& face, const vec3& moveDir, float speed, bool moveState);
    void JumpTo(const vec3& position, const vec3& face, const vec3& moveDir, float speed);
    void ReportMoveState();
    // Records the level the level change moves to (0 to 5); the focus hero's HUD hears of level 5.
    virtual void SetLevel(int level);
    int GetLevel() const { return m_level; }
    // One level up, at most 5.
    void LevelUp();
    // Counts the kill for both, grows the killer one level and takes this unit out of play.
    virtual void BeKilled(GameUnit* killer);
    // Out of play: only marks the unit gone (it stays in the registries until the server removes it).
    void Disappear() override;
    // Brings a gone or dying unit back: shown, immortal for the spawn time, trails renewed, focus taken back.
    virtual void Reborn();
    // The dying show (GameUnitFakeDeath.cpp): entered by a kill (killer GUID, 0 none; eaten when
    // the killer eats the unit), run each frame, ended by its end test or by rebirth. A unit out of
    // sight skips the show.
    virtual void EnterFakeDeathCinematic(uint64_t killer, bool eaten);
    virtual void UpdateFakeDeathCinematic(int dt);
    virtual void QuitFakeDeathCinematic();
    // The killer's part of eating this unit, and the eater's cheer shared with near team mates.
    void FakeDeathKillerPart(GameUnit* killer);
    virtual void AfterEatSuccess();
    void PlayEatOrBeEatenSound(uint64_t killer);
    // The sound id of eating or being eaten (0 none), and the one the dying show plays: the eating
    // sound when eaten, else, in sight, the unit's own dying sound or the eating one of a killer.
    unsigned EatOrBeEatenSoundId(uint64_t killer) const;
    unsigned DyingSoundId(uint64_t killer, bool eaten) const;
    // A temporary model in place of the unit's own (kept in m_savedModel), and back.
    bool ChangeModelBegin(const char* file);
    bool ChangeModelEnd();
    // The model's frame, then the avatar's bound extra models (crowns, fins...) kept on it.
    void UpdateModel(int dt) override;
    // While a temporary model shows, the own avatar's extra models of the bound item types ride
    // on it; they follow the shown model's visibility.
    virtual void UpdateLogicalBindingExModels(int dt);
    // The local teleport: up and down at the start, onto the target at 500 ms, over at 1000 ms.
    void SetInTeleportFake(const vec3& target);
    virtual void UpdateFakeTeleportCinematic(int dt);
    // The focus unit's camera distance and pitch from the camera tuning, its scale and the mode.
    void UpdateFollowCamera() override;
    // Faces the unit along +z (in the two-goal modes, back towards a camera it is beyond), then
    // steps it once and brings the camera onto it.
    void ResetCameraAngle() override;
    struct FollowCameraFigures {
        float distance;
        float angle;
    };
    static FollowCameraFigures FollowCameraFor(float scale, int mode, bool ipad);
    // Whether the unit projects inside the screen; known is false without a camera.
    bool ProjectsInsideScreen(bool& known) const;
    int m_fakeDeathElapsed = 0;
    int m_teleportTrace = -1;
    // Ends a local teleport on its target; the hero reports it with 2389.
    virtual void ForceExitLocalTeleport();
    // The scale of a level; a non-AI unit at level 0 is item-sized whatever is asked.
    virtual float GetLevelScale(int level) const;
    float GetSize() const override;
    int GetPhysicsLevel() const override;
    // A slide off a wall turns the unit's move (and a player's steering) along the slide.
    void SetCollisionData(bool hit, bool wall, const vec3& normal, const vec3& contact, const vec3& reflected) override;
    virtual bool NeedTransformEffect() const { return true; }
    void CreateLevelUpEffect();
    // The one-shot effect of an achievement reached, on any unit in sight.
    void CreateAchievementEffect();
    void SubUpdate(int dt) override;
    // Applies the level SetLevel recorded; a gone player's fish starts again at 1. A rise waits
    // while a one-shot or requested animation plays.
    virtual void UpdateLevelChange();
    void CreateTransformationEffect();
    // A one-shot effect of the file at a point, scaled like this unit.
    void CreateEatEffect(const char* file, const vec3& at) const;
    void CreateLevelTopEffect();
    void ReleaseTopEffect();
    bool m_reachedTop = false;
    // A per-level table's index: the level held to the tables' range.
    static int TuningLevel(int level);
    // Fever time (ms) of a level, from the players' or the other units' table.
    int GetFeverTime(int level) const;
    // The fever time (ms) of a level at this unit's fever-time percentage.
    int GetScaledFeverTime(int level) const;
    bool HasEffect(unsigned bit) const { return bit < m_auraFlags.size() && m_auraFlags.test(bit); }
    // Aura bits by item id; a bit outside the two words changes nothing and is logged.
    void addAuraFlag(int bit);
    void removeAuraFlag(int bit);
    // Queues an item effect until the model is loaded (at most kPendingItems; ids 0..255).
    void AddUsingGameItemAfterLoadModel(int item);
    // Takes the queued effects in order, up to the first free slot, and frees every slot.
    std::vector<int> TakePendingItemEffects();
    // The create packet's item list replaces the queue.
    void LoadPendingItemsFromCreatePacket(INetPacket& packet);
    static constexpr int kPendingItems = 64;
    static constexpr int kGameItems = 256;
    // The top growth level.
    static constexpr int kTopLevel = 5;
    int m_pendingItemEffects[kPendingItems];
    // Safe-status rings: state 0, 1 or 2 by the sign of the level difference.
    void SetSafeStatusRing(int status);
    void ShowSafeStatusRing(bool show);
    // True for the local player's fish.
    bool IsLocalHero() const { return IsKindOf(GetUInt32Value(0), KIND_HERO); }
    // Name-plate heights over the position: from the model's box (top halved) raised by the
    // name's lift; 3 without a model.
    float GetBoundingBoxMaxEdgeY() const;
    float GetBoundingBoxMinEdgeY() const;
    bool RoundIsOver() const;

    // ---- eyes: players' fish, computer fish and the base creature have an expression manager ----
    void CreateExpressionMgr();
    void SetCurExpression(int expression, bool send);
    void SetUpdateStatus(int expression, bool on);
    bool GetUpdateStatus(int expression) const;
    // Held on being hit while locked; otherwise the manager runs its frame.
    void UpdateExpression(int dt);
    ExpressionStateManager* GetExpressionMgr() const { return m_expressionMgr.get(); }
    std::unique_ptr<ExpressionStateManager> m_expressionMgr;
    bool m_expressionLocked = false;

    bool m_moving = false;
    bool m_wantsToMove = false;
    float m_unitSpeed = 0;
    float m_speedFactor = 1.0f;
    // Where the fish swims, its copy the server saw, and the last direction reported.
    vec3 m_moveDir;
    vec3 m_serverMoveDir;
    vec3 m_lastSentDir;
    float m_lastSentSpeed = 0;
    vec3 m_moveTarget;
    vec3 m_clickTarget;
    uint8_t m_moveState = 0;
    // Ms since the fish stopped; 1001 marks a fish at rest.
    int m_stopTimer = 1001;
    bool m_moveWithTarget = false;
    bool m_forceSend = false;
    // Straight moves run to the target point without the collision step.
    bool m_straightMove = false;
    // Movement blocked by the two aura-derived holds.
    bool m_auraHold[2] = {false, false};
    bool m_skipCollision = false;
    // Gliding to a server position: where the unit swims, and the server's own direction and
    // speed it takes on arrival. A move with a target stops the physics step until the next sync.
    vec3 m_predictedPos;
    bool m_smoothing = false;
    float m_unitServerSpeed = 0;
    bool m_hasMoveTarget = false;
    vec3 m_serverOffset;
    int m_speedLevel = 0;
    // Which game items hold an aura on the unit (bit = item id).
    std::bitset<128> m_auraFlags;
    int m_safeRingState = 1;
    int m_safeRingStatus = 100;
    // Loaded by players and creatures.
    Model* m_safeRingModels[3] = {nullptr, nullptr, nullptr};
    bool m_safeRingShown = false;
    uint64_t m_escapeGuid = 0;
    uint64_t m_chaseGuid = 0;
    // The server locked the facing onto this unit.
    bool m_faceTarget = false;
    uint64_t m_faceTargetGuid = 0;
    // Killed before the match plays (or created dead): the fake death starts when it does.
    bool m_fakeDeathWhenPlaying = false;
    // Rebirths of the match used so far (-1 unknown).
    int m_rebirthsUsed = -1;
    // Immortality and its ms left; switching it off stops the model's fade and shows it.
    void SetImmortal(bool on, int ms);
    int m_immortalLeft = 0;
    // Two effect slots rebirth releases (destruction releases the first).
    int m_extraEffects[2] = {-1, -1};
    // Trails, the modes' double ball and an effect kept at the centre node.
    int m_swimEffect = -1;
    int m_speedUpEffect = -1;
    int m_immortalEffect = 0;
    int m_centerEffect = -1;
    vec3 m_teleportTarget;
    int m_teleportElapsed = 0;
    uint64_t m_fakeDeathKillerGuid = 0;
    // The unit's own model while a temporary one is shown.
    Model* m_savedModel = nullptr;
    // Which of the saved avatar's bound extra models were moved onto the temporary model.
    bool m_boundExModels[4] = {};
    // Those extra models go back under their nodes of the saved model.
    void UnbindLogicalExModels();
    int m_topEffect = 0;
    // The special event's storm (0: none); the sound key only on the focus hero.
    int m_stormEffect = 0;
    int m_stormSound = 0;
    void StartStorm(bool withSound);
    void StopStorm();
    void CreateImmortalEffect();
    // The swim trail (tail, or centre in the big-fish modes; hidden until the fish swims) and the
    // sprint trail (centre, paused); made when missing, dropped when the body lacks their node.
    void LoadSwimEffect();
    // A sprint over 1 runs the sprint trail in place of the swim trail; back at 1 the swim trail
    // returns when game item 1 is an aura.
    void ShowTrailsForSprint(float sprint);
    // After a movement step: the swim trail runs while the fish moved (not sprinting), else pauses.
    void UpdateSwimTrail(bool moved);
    static bool SprintItemIsAura();
    // Items that reach an immortal unit (and that an observer counts when the watched fish throws them).
    static bool ItemReachesProtected(int item);
    // Whether the scene culled the unit's body this frame.
    bool ModelCulled() const;
    void HangTrail(int& handle, const char* node, bool shown, bool paused);
    // After a model change: trails, the kept centre effects and the auras' lasting effects move
    // onto the shown model (only the trails without a play ground).
    void ReloadEffect();
    void MoveEffectTo(int handle, const char* node);
    // The saved model's attached effects take the applied scale.
    virtual void UpdateCurrentEffectsScale();
    // The model file and texture a kind names for its body; the base names none.
    virtual void GetModelAndTextureName(std::string& /*model*/, std::string& /*texture*/) {}
    void DestroyImmortalEffect();
    // A kept effect at the model's centre node, scaled like the unit (0 without model, node or
    // effect); its release (0 is none).
    int AttachCentreEffect(const char* file);
    static void ReleaseKeptEffect(int& handle);

    // The screen point of the unit held inside the screen by margin design pixels; angle is the
    // edge it was pushed to (270 left, 90 right, 0 bottom, 180 top; 0 when inside).
    eng::core::vector2d<float> GetScreenPos(float margin, float& angle) const;

    // ---- colour hints on the model's fade colour and technique (GameUnitHints.cpp) ----
    void SetDangerHint(bool on);
    void StartBittenHint();
    void StartAuraHint(int ms);
    void StopAuraHint();
    void UpdateDangerHint(int dt);
    void UpdateBittenHint(int dt);
    void UpdateImmortalAlpha(int dt);
    void UpdateAuraHint(int dt);
    // Ends immortality once its time ran out (a frame of dt ms).
    void UpdateImmortality(int dt);
    // The alpha an invisible unit shows to the focus hero.
    float InvisibleAlpha() const;
    void UpdateInvisibility();
    // While sprinting, the sprint trail shown or hidden (invisibility hides it).
    void ShowSprintTrail(bool shown);
    int m_dangerElapsed = 0;
    bool m_dangerHint = false;
    bool m_dangerPhase = false;
    int m_bittenElapsed = 0;
    int m_bittenPhaseTime = 0;
    bool m_bittenHint = false;
    bool m_bittenPhase = false;
    int m_blinkLeft = 0;
    bool m_auraHint = false;
    int m_auraElapsed = 0;
    int m_auraDuration = 0;
    float m_auraAlpha = 1.0f;
    bool m_auraRising = false;
    // Grey level of the model colour; 0 while ink darkens the unit.
    int m_tint = 255;

    // ---- energy and chat bubble ----
    void UpdateEnergy(int dt);
    void SetChatBubbleText(const char* text);
    void UpdateChatBubble(int dt);
    void Update(int dt) override;
    // The body's animations stand still while the unit is frozen and run at the sprint factor
    // otherwise.
    void UpdateAnimTimeScale();
    float m_animTimeScale = 1.0f;
    const Model* m_animTimeScaleModel = nullptr;
    bool m_sprintOn = false;
    // Ink covers the hero's screen (no chat bubbles meanwhile).
    bool m_inkOn = false;
    // The invisibility look was put on the model (taken off once the unit shows again).
    bool m_invisibleShown = false;
    bool m_energyBonusPending = false;
    int m_energyBonus = 0;
    int m_bubbleId = -1;
    int m_bubbleElapsed = 0;
    bool m_bubbleShown = false;

    // Throws of game items (GameUnitShoot.cpp): 2393 from the server makes the bullet; the hit
    // unit reports it with 2406.
    void HandleShootBullet(INetPacket& packet);
    void SendHitBullet(const GameItemBullet* bullet);

    // ---- growth: a 750 ms move from the start scale to the level's ----
    float m_scaleStart = 1.0f;
    float m_scaleCurrent = 1.0f;
    float m_scaleTarget = 1.0f;
    float m_appliedScale = 1.0f;
    int m_growthTimer = 0;
    int m_growthTrace = -1;
    // The start-moving zoom runs (it owns the scale meanwhile).
    bool m_launchAnim = false;
    int m_killedLevelSum = 0;
    int m_kills = 0;
    int m_deaths = 0;
    // Ms during which a bullet of effect kind 1 does not hit the unit again.
    int m_hitCooldown = 0;

private:
    // After a step: a computer creature faces the unit the server locked it onto (while no
    // one-shot animation plays), any other unit its way.
    void FaceAfterStep();
    bool InsideHomeTank() const;
    // Death style bits of a match creature's row (0x10 explodes, 0x20 fades).
    uint32_t DeathStyle() const;
    // The show keeps a body (bones or an explosion) until the stick time, then fades.
    bool DiesAsBody() const;
    bool PassesVisibleTest() const;
    void StartDeathLook(bool eaten);
    void FadeAfterStick();
    static void TakeModelAlpha(Model& to, const Model& from);
    void ApplyLevelChange();
    void AnnounceOwnLevel(int from, int to, int mode);
    void AnnounceRivalAtTop();
    void FeverBonus(int mode);
    void DrawFeverBonus(int bonus, int mode);
    bool IsOwnFishForLevels() const;
    void UpdateGrowth(int dt);
    float GrowthTraceScale();
    void StopGrowthTrace();

public:

    bool m_bDead = false;
    bool m_bFakeDeathCinematic = false;
    // Computer-controlled (creatures and stand-in players): for a fish, the creature flag of its
    // create packet, set on fish that count as creatures rather than items.
    bool m_isAI = false;
    // Growth level 0 to 5.
    int m_level = 1;
    // Out of play.
    bool m_gone = false;
    // A player reached the top level; the HUD announces it once and clears it.
    bool m_maxLevelNotice = false;
    // Whether a move to `to` would be seen (a unit off screen jumps instead of gliding).
    virtual bool NeedSmooth(const eng::core::vector3d<float>& from, const eng::core::vector3d<float>& to) const;
    bool m_bFocus = false;
    PlayGround* m_pPlayGround = nullptr;
    // Revivals and teleports the session applied.
    int m_revives = 0;
    int m_teleports = 0;

    // ---- contacts: who may eat whom ----
    bool IsInFakeDeath() const { return m_bFakeDeathCinematic; }
    // A protection aura or immortality.
    bool IsProtected() const { return m_auraProtect || m_immortal; }
    // No no-eat aura, no fake teleport, no second hold, may bite (value 23 bit 4), not in fake death.
    bool CanEat() const
    {
        return !m_auraNoEat && !m_inFakeTeleport && !m_auraHold[1] && !HasOneOfFlag(23, 0x4) && !IsInFakeDeath();
    }
    // Game packet 2397: a game item's effect on this unit, as the local client saw it. A negative
    // item from a bullet reaches a protected, immortal or out-of-play unit only when it is of
    // the reaching set; from a bullet the effect is also applied at once.
    void SendTriggerGameItemEffect(int item, uint64_t source, int timing, int parameter, int power);
    void SendTriggerPacket(int item, uint64_t source, int timing, int parameter, int power) const;
    // The hero equips what an item gives (nothing for other units).
    virtual void CreateItemByEffect(int) {}
    // Energy one speed-up costs (0: free).
    virtual int GetEnergyCost() const { return 0; }
    bool m_immortal = false;
    bool m_inFakeTeleport = false;
    bool m_fakeTeleportCinematic = false;
    // The level the level change moves towards.
    int m_newLevel = 1;
    // Ms before touching a protected fish is reported again.
    int m_unbeatableHitCooldown = 0;
    // Flags of the active aura spells: protection (0x200000), 0x400000 and no-eat (0x100000).
    bool m_auraProtect = false;
    bool m_auraUnbeatable = false;
    bool m_auraNoEat = false;
    // The hero's energy: rounded, and exact.
    float m_energy = 0;
    float m_energyF = 0;
    // The server set the energy.
    bool m_energyChanged = false;
    // The server's sprint value is on.
    bool m_sprinting = false;

    // ---- what the server says of game items on the unit (GameUnitItemHits.cpp) ----
    // The server's sprint factor (movement and animation speed); the hero's speed-up follows it.
    void SetSprintValue(float value, bool fromItem);
    float m_sprint = 1.0f;
    // A system-info line in cyan, at once.
    void DisplayTitle(std::string& text);
    // The eyes of a unit an item hit: expression 4, or 5 for a negative item, held unless the
    // item is an aura; taken back to 0 unless expression 5 is held.
    void SetExpressionOnHitByItem(int item);
    void UnSetExpressionOnHitByItem(int item);
    // ---- game items on the unit (GameUnitItems.cpp) ----
    // An item's effect starting (applied: it really lands) or ending on the unit.
    virtual void HandleTriggerGameItemEffect(int item, bool applied);
    virtual void HandleDestroyItem(int item, bool byExpiry);
    // The hit flash (slot 4) played again.
    void HandleHitNegativeUnit(int item);
    void DestroyItemUsingEffects(int item);
    // Slot n of an item plays its effect file at its node; a lasting one is kept in its slot,
    // never twice. -1 when nothing was made.
    int CreateGameItemEffect(int item, int slot, bool once);
    void ReleaseItemEffect(int item, int slot);
    void ReleaseAllItemEffects();
    void RemoveGameItemAura(int item);
    // The held, protected and no-eat flags from every aura the unit holds.
    void UpdateGameUnitFlagByAuraFlag();
    void SetFreezeModeTipOperation(int item);
    void DisplayGetItemInfo(int item);
    static std::string ItemInfoText(int item);
    void DisplayGetComboBreakScore(int combo, int score, int bonus);
    // The play ground's row and sound of an item; null outside its list (ids outside 0..255 are
    // logged).
    static const NPCPrototype* ItemRow(int item);
    static const SoundSolution* ItemSound(int item);
    bool IsFrozen() const;
    static constexpr int kItemEffectSlots = 6;
    int m_itemEffects[kGameItems][kItemEffectSlots];
    int m_itemInfoText = 0;

private:
    void TriggerItemBehaviour(int item, const NPCPrototype& row, bool applied);
    // The focus hero's outstanding special-item use ends with the game item it triggered; the
    // text that use shows (0 none).
    int FinishSpecialItemUse(int item);
    void DestroyItemBehaviour(int item, const NPCPrototype& row);
    void PlayItemSound(int item, int state);
    void EndHeroSpeedUp();
    bool InkShowsOnScreen() const;
    void ApplyInk(bool on);
    void ShowInvisibleLook(bool on);
    void ReactToBigFishItem(bool applied);
    void SwapTrails(const char* swim, const char* sprint);
};
