#pragma once
// A player's fish: moved by prediction from the movement records the server relays, slowing
// to rest after a stop, with its level fever time.
#include "Game/data/AchievementRecord.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "base/proto/UserId.h"
#include "eng/core/SColor.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class IStreamBuffer;
class CAvatarModel;
class Model;
struct AvatarPlayerFeature;
struct MoveInfo;

class Player : public GameUnit {
public:
    static const unsigned STATE_HEART_TIME;

    explicit Player(int kind);
    ~Player() override;
    // One character entry; the read ends at the entry's end, never past the buffer.
    void LoadFromCharacterListPacket(IStreamBuffer& p);
    // The player's part of the object-create packet, after the unit's.
    void LoadFromCreatePacket(INetPacket& packet) override;
    // Replaces the achievement list; entries the table lacks are read and dropped.
    void LoadAchievement(INetPacket& packet);
    static constexpr int kItemSlots = 16;
    // The held game items: a count, then a value per slot (at most 16 kept).
    virtual void SetItemsInfo(INetPacket& packet);
    virtual void SetItemsInfo(const int* values, int count);
    int GetItemSlotNum() const { return m_itemSlotNum; }
    const int* GetIteamsInfo() const { return m_items; }

    // ---- the name plate ----
    // What the plate shows a viewer: the name line (team tag and name; empty when hidden) and
    // the guild line (empty without one), in one colour.
    struct NamePlateLines {
        std::string name;
        std::string guild;
        eng::video::SColor colour;
    };
    struct NamePlateViewer {
        const Unit* unit = nullptr;
        int team = -1;
        uint64_t focusGuid = 0;
        bool teamMatch = false;
    };
    NamePlateLines ComposeNamePlate(const NamePlateViewer& viewer, const std::string& guildName,
                                    const std::string& guildLogo) const;
    void RenderName() override;

    // ---- fake death and the focus hand-off ----
    void EnterFakeDeathCinematic(uint64_t killer, bool killerPart) override;
    void UpdateFakeDeathCinematic(int dt) override;
    void QuitFakeDeathCinematic() override;
    void FindFocusUnit(GameUnit* fallback, bool teammate);
    // The screens follow this fish: the local hero, or the watched focus hero while watching.
    bool FollowedByScreens(bool isFocus) const;
    void ShowDeathModel(int mode);
    // The eater's sound when the local hero ate this fish (and a beat when it ate itself), else
    // this fish's own.
    void PlayKillSound(GameUnit* killer);
    void PlaceTombstoneEffect();
    void DropTombstoneEffect();
    void FocusOnNextTeammate(GameUnit* fallback);
    void FocusOnNextPlayer(GameUnit* fallback);
    uint64_t m_killerGuid = 0;
    int m_cinematicTimer = 0;
    bool m_rebornAsked = false;
    // The death model the cinematic shows, and its animation.
    const char* m_deathModel = nullptr;
    const char* m_deathAnimation = nullptr;
    int m_tombstoneEffect = -1;

    _UserId m_userId;
    std::vector<AchievementRecord> m_achievements;
    int m_items[kItemSlots];
    int m_itemSlotNum = 0;
    void Init() override
    {
        GameUnit::Init();
        m_inited = true;
    }

    void Update(int dt) override;
    void UpdatePosition(int dt) override;
    // Swims towards where the record's fish will be one heartbeat later.
    void PredictMove(MoveInfo& info, int);
    void ResetPlayerMove() {}
    bool UpdateNormalMoving(int dt) override;
    // Bounces off a wall; a goal wall of the dash modes sends the focus hero straight back.
    void UpdateRebound();
    // The facing this fish turns to: the hero's follows its steering, another player's comes
    // from its movement records and syncs.
    vec3 FacingTarget() const;
    void SetMovingStatus(bool moving) override;
    void SyncPosition(const vec3& position, const vec3& face, const vec3& moveDir, float speed, float sprint,
                      bool moveState, INetPacket& packet) override;
    float GetUnitSpeed() const override;
    void SetLevel(int level) override;
    void PreTeleport();
    void SetLevelUpExp(int exp) { m_levelUpExp = exp; }
    int GetLevelUpExp() const { return m_levelUpExp; }
    int GetLevelFeverTime() const { return m_levelFeverTime; }
    int GetPing() const override { return m_ping; }
    // The speed while a speed trace runs with that many ms left: held still above 250 ms,
    // doubled from 1 ms, unchanged after.
    static float SpeedWithTrace(float speed, int left);

    // ---- appearance, equipment and auras ----
    static constexpr unsigned TEAM_FLAG_ITEM_ID = 157;
    // The update value of an equipment slot, -1 for a slot without one.
    static int GetU32SlotByEquipSlot(int slot);
    // The avatar's 30 words from the update values.
    void FillAvatarFeature(AvatarPlayerFeature& feature) const;
    // Builds the appearance into the model (-1 and false from every caller here).
    virtual void ReloadPlayerModel(Model* model, int parts, bool flag);
    // The model the appearance is rebuilt on: the fish's own, kept aside while a death or
    // other temporary model stands in for it.
    Model* AppearanceModel() const { return m_savedModel ? m_savedModel : GetModel(); }
    // The 31 worn-item values; item 466 in slot 25 hides most other worn items.
    virtual void LoadEquipAppearanceFromPacket(INetPacket& packet);
    virtual void CopyAppearenceFromOther(Player* other);
    // Wears or takes off an item on the client side: 0x6000, or 0x6007 for a type without slot.
    int EquipAvatar(unsigned itemId, Model* target, bool equip);
    void UpdateAvatarState();
    void UpdateAvatarState(unsigned itemId);
    int32_t GetAvatarState(unsigned key);
    void LoadAuraFromCreatePacket(INetPacket& packet);
    void LoadPlayerAuraEffect();
    void ShowPlayerAuraEffect(bool show);
    void UpdatePlayerAuraEffect(int dt);
    // The unit's effects, then the auras, take the new scale.
    void UpdateCurrentEffectsScale() override;
    // The fish file by update value 5 and the level; the texture is left as it is.
    void GetModelAndTextureName(std::string& model, std::string& texture) override;
    static const char* const _modelName[3];
    void DestroyAuraEffects();
    // The team flag a carrier shows: red for the viewer's side, blue for the other.
    void ApplyTeamFlagTexture(CAvatarModel& avatar) const;
    // The body: an avatar from the update values, with rings, the podium's copy and the auras.
    void LoadModelsAndAnimations() override;
    // Rebuilds the body in the scene when update value 6 names another display.
    void UpdateDisplay() override;
    static const char* const s_playerRing[3];

    // Rescue of a team-mate in fake death; the hero's own.
    virtual void SendRescuePlayer(uint64_t) {}
    virtual void SendCanReborn() {}
    virtual void SendRebornNow() {}
    uint64_t m_rescueTarget = 0;
    int m_rescueTimer = 0;

    uint32_t m_displayId = 0;

private:
    void BuildPlayerModel();
    void LoadPlayerRings();
    void ReleasePlayerRings();
    void AddPodiumCopy();

public:
    std::map<unsigned, int32_t> m_avatarStates;
    std::vector<int32_t> m_auras;
    int m_auraEffects[3] = {-1, -1, -1};
    float m_auraAngles[3] = {0, 120, 240};

    uint32_t m_race = 0;
    bool m_inited = false;
    int m_levelUpExp = 0;
    int m_levelFeverTime = -1;
    int m_ping = 0;
    bool m_gamepadMove = false;
    // The burst of the dash modes: an animation trace whose time left sets the speed.
    bool m_speedTrace = false;
    int m_speedTraceHandle = -1;
    // Time left of the speed trace (ms); stands for the trace manager's answer.
    int m_speedTraceLeft = 0;
    bool m_immortalEffect = false;

protected:
    // The straight-move step towards the move target.
    void UpdateStraightMove(int dt);
    // Stop counter: the local hero reports the stop once when it runs out.
    void UpdateStopCounter(int dt);
    bool ReboundOnGoalWall(const vec3& normal);
    // A model of the game scene's root loaded from `file` and hidden; null when it does not load.
    static Model* LoadHiddenSceneModel(const char* file);
    // Frees a model of the scene: queued while the scene draws, at once without one.
    static void ReleaseSceneModel(Model* model);
};
