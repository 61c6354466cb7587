#pragma once
// The local player's fish: steered by touches, tilt, keys or a game controller under one of
// eight schemes, and reporting its moves to the game server on a heartbeat.
#include "Game/data/MoveInfo.h"
#include "Game/game/entities/Actors/CharacterAttribute.h"
#include "Game/game/entities/Actors/Player.h"
#include "eng/core/vector2d.h"

#include <cstdint>
#include <memory>
#include <vector>

class DlgHUD;
class PlayGround;
class GameNPC;
class ItemStorage;
class Model;

class Hero : public Player {
public:
    enum MOVE_CTRL_TYPE {
        MOVE_CLICK_TARGET_POS = 0,
        MOVE_PULL = 1,
        MOVE_DPAD = 2,
        MOVE_DPAD_2 = 3,
        MOVE_DEVICE_MOTION = 4,
        MOVE_CLICK_MOVE_POS = 5,
        MOVE_DRAW_LINE = 6,
        MOVE_TO_TARGET_DIR = 7,
    };

    explicit Hero(int kind);
    ~Hero() override;
    using vec2 = eng::core::vector2d<float>;
    // The player's body, always at full detail.
    void LoadModelsAndAnimations() override;
    // The player's drawing, then the debug overlay.
    void Render() override;
    // With the debug switch on, the seconds of immortality left.
    void RenderDebugInfo();
    // The hero's create part: the player's, then the character attributes and the aura list.
    void LoadFromCreatePacket(INetPacket& packet) override;
    // A new set of character attributes.
    void LoadFromCharacterStatsPacket(INetPacket& packet);
    CharacterAttribute m_attributes;
    // The HUD's item slots follow the player's; the copy from a watched player needs the menus.
    void SetItemsInfo(INetPacket& packet) override;
    void SetItemsInfo(const int* values, int count) override;
    int GetItemTypeInUI(int slot) const { return slot >= 0 && slot < kItemSlots ? m_items[slot] : -1; }
    // The target of the automatic aim: a marked fish for item 13, else the nearest bigger, else
    // the nearest; null when none lies within 1000.
    GameUnit* PickAimTarget(int itemType) const;
    // Where the item meets the unit when thrown at its point now.
    vec3 CalculateFutureThrowPos(GameUnit* unit, const vec3& point, int itemType) const;
    // Places the landing marker and hides it when its animation ended.
    void UpdateThrowItemAciton();
    // An item whose effect equips a piece shows it on the hero.
    void CreateItemByEffect(int itemType) override;
    // The observer's focus moves to the next living player (not skip, not the hero).
    void SwitchToNextFocusPlayer(uint64_t skip);
    // Tutorial pointers: an arrow (or the lesson's hand animation) on the fish nearest to the
    // hero in x and z that the lesson names; while the match options are open the lessons only
    // bring their overlay back.
    void DrawArrowOnNPC(int itemType, const eng::core::vector2d<float>& offset);
    void DrawArrowOnNearestManualNPC();
    // The nearest creature with a body, not in fake death, of a level below (mode 0), equal to
    // (1) or above (2) the hero's, or any (below 0); null when none.
    GameNPC* FindNpcByLevel(int mode, bool& onScreen) const;
    void DrawArrowOrHandOnAI(int mode, bool arrow, int anim);
    // Copies what the screens show of the player the camera follows: its item slots, its
    // passive item looks, its level on the target panel and HUD, the flags' colours.
    void SyncFocusHeroInfo(Player* player);
    // The followed player's place and figure on the score board go to the HUD's rank line; a
    // player missing from the board leaves the line as it is.
    void SyncFocusHeroScore(Player* player);
    // Ink over the screen for the followed player's item effects; sneaking players drawn faded.
    void SyncFocusHeroPassiveGameItemsEffect(Player* player);
    // Carried and planted team flags coloured for the side the screen is on.
    void SyncFocusHeroPlayGroundElements(Player* player);
    bool m_focusInk = false;
    uint32_t m_mapId = 0;
    uint64_t m_syncedFocus = 0;
    ItemStorage* GetItemStorage() const { return m_itemStorage.get(); }
    std::unique_ptr<ItemStorage> m_itemStorage;
    // The match keeps no bag screen to refresh.
    void SynchroBagItems() {}

    void SetMoveCtrlSolution(int type);
    int GetMoveCtrlSolution() const { return m_ctrlType; }
    void SetControl(bool on);
    void SetMovingStatus(bool moving) override;
    bool HasControl() const { return m_control; }

    void Update(int dt) override;
    // The movement heartbeat, run inside the unit update.
    void UpdateMoveheart(int dt);
    void UpdateGamePad(int dt);
    void StopMove();
    void UpdatePosition(int dt) override;
    // A hero that was inside the arena's bounds before its move stays inside them.
    void KeepInArena(const PlayGround& ground, const vec3& before);
    float GetUnitSpeed() const override;
    float GetUnitServerSpeed() const override { return GetUnitSpeed(); }
    int GetPing() const override;
    // Game packet 340 when the hero lands from a jump.
    void SendLandingOnGround();
    void StopAutoAction() { m_autoAction = {0, 0, 0, -1}; }
    // Binds the HUD's controls to the scheme once the in-match screens exist.
    void BindHud() { ApplyCtrlType(m_ctrlType); }
    // The hero keeps no enemies, and keeps its target when a drawn unit goes.
    void AddEnemy(Unit*) override {}
    void RemoveEnemy(Unit*) override {}

    // The schemes.
    void UpdateMove_CLICK_TARGET_POS_Solution(int dt);
    void UpdateMove_Pull_Solution(int dt);
    void UpdateMove_DPad_Solution(int dt);
    void UpdateMoveDeviceMotion(int dt);
    void UpdateMove_CLICK_MOVE_POS_Solution(int dt);
    void UpdateMove_Draw_Line_Solution(int dt);
    void UpdateMove_To_Target_Dir_Solution(int dt);
    void Update_GameController_Solution();
    // The desktop keyboard's direction keys (arrows or letters, diagonals on Q, E, Z and X) steer
    // while held, screen up swimming away from the camera; letting them all go stops the hero
    // unless it keeps swimming by itself (`_g_auto_move`). Not in the tilt and dash schemes.
    void UpdateMove_Keys();
    bool m_keySteering = false;
    // A fish no finger drives swims on when auto-move is on or a direction key is held.
    bool KeepsSwimming() const;
    // Gestures: a tap (index or -1, its end point out), a swipe, the steering hold.
    int UpdateGameItemUse(int dt, int& x, int& y);
    void UpdateTouchSpeedup(int dt, int first);
    void UpdateGameplayMove(int dt, int& x, int& y, bool start);
    void UpdateGameplayMoveDrawLine(int dt);
    void DisplayTouchEffect(int dt);
    // ---- contacts, rescue, rebirth and the speed-up ----
    void SubUpdate(int dt) override;
    // Looks for touched fish and for team-mates to rescue.
    void UpdateHit(int dt);
    // Settles one contact: eat, be eaten, or touch a protected fish.
    void HitWithFish(GameUnit* other);
    // Game packet 2403: the hero touched a protected unit.
    void SendHitUnbeatableUnit(GameUnit* unit) const;
    void BeginRescueTeammate(GameUnit* unit);
    void UpdateRescueTeammate(int dt);
    // Game packet 2424.
    void SendRescuePlayer(uint64_t teammate) override;
    // Game packet 2386; in overtime each request makes the next fake death longer.
    void SendCanReborn() override;
    void SendRebornNow() override;
    void QuitFakeDeathCinematic() override;
    // Requests the speed-up (the sprint that costs energy) from the server.
    void SpeedUp();
    void EndSpeedUp();
    void StartSpeedUp();
    void FinishSpeedUp(bool notify);
    void SaveLastExpLevelInfo();
    bool m_eatProtect = false;
    bool m_beHitProtect = false;
    bool m_hudSpeedUp = false;
    // Update values 70, 71, 3 and 72 at the end of the last match.
    int32_t m_lastExp[4] = {0, 0, 0, 0};
    // Aims the slot-0 item automatically.
    void AutoUseGameItem();
    // Throws or uses an item (types 0 to 94) at a point: game packet 2392.
    void UseGameItem(int useType, int itemType, const vec3& target);
    // Game packet 2392: the hero, item type, start, scale, direction or target, use type.
    void SendUseItemRequest(const vec3& start, const vec3& scale, const vec3& third, int itemType, int useType) const;
    // Called by the game session after a player-state or start-turn packet went out.
    void OnHeartbeatSent(const MoveInfo& sent);

    // The four values the server sends with the hero's death.
    uint32_t m_deathValues[3] = {0, 0, 0};
    uint8_t m_deathByte = 0;
    // Coins of the match, as the server counts them.
    int32_t m_coins = 0;

    // Sent-record bookkeeping of the heartbeat.
    int m_heartbeatMs = 0;
    int m_turnMs = 0;
    // The per-second move counter (server seconds), apart from the heartbeat's milliseconds.
    uint32_t m_moveSecond = 0;
    bool m_forceHeartbeat = false;
    MoveInfo m_lastSent;
    float m_lastSentSteer = 0;

    bool m_control = true;
    int m_ctrlType = 0;
    int m_preferredCtrlType = 0;
    bool m_deviceMotionSteer = true;
    bool m_throwRequest = false;
    vec3 m_throwAt;
    bool m_gamepadBlocked = false;
    int m_controllerKey = 0;
    bool m_controllerStickDisabled = false;
    int m_holdMs = 0;
    // Scheme 0.
    bool m_touchDown = false;
    bool m_swiping = false;
    int m_touchStartX = 0;
    int m_touchStartY = 0;
    // Scheme 6.
    std::vector<vec3> m_path;
    int m_pathIndex = -1;
    int m_lineFirst[2] = {-1, -1};
    int m_lineLast[2] = {-1, -1};
    vec3 m_waypoint;
    // Dash modes.
    int m_idleMs = 0;
    int m_dashMs = 0;
    bool m_dashReady = false;
    bool m_autoDash = false;
    bool m_dashQueued = false;
    vec3 m_dashAt;
    // Where the running dash ends, and its way there (flat, unit length).
    vec3 m_dashTarget;
    vec3 m_dashWay;
    bool m_longPress = false;
    vec3 m_longPressAt;
    // The long press of this touch found a scene point: m_longPressAt is its point.
    bool m_longPressHasPoint = false;
    int m_touchEffect = -1;
    int m_pressMs = 0;
    int m_speedSetMs = 0;
    // Ms the HUD's forced-move tip shows as left.
    int m_forceMoveTipMs = 0;
    int m_speedUpRequests = 0;
    bool m_speedUpRunning = false;
    struct AutoAction {
        int a, b, c, d;
    } m_autoAction{0, 0, 0, -1};
    Model* m_guide = nullptr;
    // The scene has the hero in a special water zone (the screen is tinted).
    bool m_inSpecialWater = false;
    // A fish of level 0 without its creature flag swims at the item fish's speed.
    bool m_creatureFlag = true;
    // The character attributes' speed value (per mille; 0 none).
    int m_attributeSpeed = 0;
    // The landing marker's requests and where it goes.
    bool m_markerShowRequest = false;
    bool m_markerPlaceRequest = false;
    vec3 m_markerPos;

protected:
    // A scene point of a screen point; false when nothing is under it.
    virtual bool ScenePoint(int x, int y, vec3& out) const;
    // The screen point of a scene point; false when it has none.
    virtual bool ScreenPoint(const vec3& at, vec2& out) const;

private:
    void OnAttributesRead();
    // Switches the scheme with the device-motion and HUD pull-stick follow-ups.
    void ApplyCtrlType(int type);
    void SendMoveOnTick();
    // Starts moving along d and reports it when the turn warrants.
    void StartMovingAlong(const vec3& d);
    void DoPendingThrow();
    bool PassesForwardTest(const vec3& point) const;
    void UpdateDashIdle(int dt);
    void RequestThrowAt(int x, int y);
    void TapToMove(int x, int y);
    void SwipeSteer(int x, int y);
    void EndPath();
    void DashStep(int dt);
    // Starts a dash to a point: it runs until the fish reaches or passes the point.
    void BeginDash(const vec3& at);
    bool DashTargetReached() const;
    void ShowTouchEffect(const vec3& at);
};
