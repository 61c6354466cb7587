#pragma once
// The panel beside the HUD that states a match's goal and the progress towards it: tower scores,
// the PvE score and target, the experience and health bar, the boss bars, the rankings, both
// sides' and the egg scores, dodge-ball and thunder-strike counters, and the story level's
// target. The router (CHudTargetMgr) sets it up per mode and feeds it.
#include "Game/menu/DlgBase.h"
#include "Game/menu/HudEatFishRace.h"
#include "base/proto/UserId.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class GameUnit;
class PlayGround;

class DlgHudTarget : public DlgBase {
public:
    static constexpr int kFishIcons = 8;
    // The bomb-rain tip rests here while shown; it sits this far lower while a PvE target shows.
    static constexpr int kTipStopFrame = 16;
    static constexpr float kTipOffset = 70;
    // Boss bars are driven from this maximum health on; their colour bands end at these frames.
    static constexpr int kBossHpThreshold = 10000;
    static constexpr int kBlueBandEnd = 34, kYellowBandEnd = 69;

    // An experience and health bar.
    struct _st_exp {
        fplayer::character* root = nullptr;
        fplayer::character* animlv = nullptr;
        fplayer::character* bghp = nullptr;
        fplayer::character* bglight = nullptr;
    };
    struct st_tower_group {
        fplayer::character* root = nullptr;
        fplayer::character* bombrank = nullptr;
        fplayer::character* bgbomb = nullptr;
        fplayer::character* bgline = nullptr;
        fplayer::character* txtlv02_01 = nullptr;
        fplayer::character* txtlv02 = nullptr;
        fplayer::character* bgscoregroup = nullptr;
        fplayer::character* txtnumber = nullptr;
        fplayer::character* txtScore = nullptr;
    };
    struct st_pve_group {
        fplayer::character* root = nullptr;
        fplayer::character* bgblue = nullptr;
        fplayer::character* bgtargetgroup = nullptr;
        fplayer::character* bgtarget = nullptr;
        fplayer::character* txttarget = nullptr;
        fplayer::character* bgscore = nullptr;
        fplayer::character* bgscoreNum = nullptr;
        fplayer::character* scoreAnim = nullptr;
        fplayer::character* txtscore = nullptr;
        fplayer::character* bgscoreIcon = nullptr;
        fplayer::character* btnscore = nullptr;
        _st_exp exp;
        fplayer::character* bgblood = nullptr;
        fplayer::character* bgtutiontarget = nullptr;
        fplayer::character* tutionText = nullptr;
    };
    struct st_multi_group {
        fplayer::character* root = nullptr;
        fplayer::character* playerrank01 = nullptr;
        fplayer::character* bgeatfish = nullptr;
        fplayer::character* playerrank = nullptr;
        fplayer::character* animetrankme = nullptr;
        fplayer::character* txtRankme02 = nullptr;
        fplayer::character* txtRankme01 = nullptr;
        fplayer::character* txtRanknumber = nullptr;
        fplayer::character* txtScore01 = nullptr;
        fplayer::character* txtScore = nullptr;
        fplayer::character* teamrank = nullptr;
        fplayer::character* teamrankHide = nullptr;
        fplayer::character* txtteamblue = nullptr;
        fplayer::character* txtteamred = nullptr;
        fplayer::character* eggrank = nullptr;
        fplayer::character* eggrankHide = nullptr;
        fplayer::character* blueegganim = nullptr;
        fplayer::character* redegganim = nullptr;
        // The eat-fish race strip: the rank line on "playerrank01", the track on "bgeatfish".
        hudrace::st_eat_fish_rank eatRank;
        hudrace::st_eat_fish_rank_res eatRes;
        bool eatRankAnim = false;
        // The race's players in a stable order, with their eat counts.
        struct EatSlot {
            _UserId user;
            int32_t count = 0;
        };
        EatSlot eatSlots[kFishIcons];
    };
    struct st_live_group {
        fplayer::character* root = nullptr;
        fplayer::character* text = nullptr;
        fplayer::character* fish[kFishIcons] = {};
    };
    struct st_level_group {
        fplayer::character* root = nullptr;
        fplayer::character* bgdaojishi = nullptr;
        fplayer::character* bgtime = nullptr;
        _st_exp exp;
    };

    DlgHudTarget(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void Update(int ms) override;
    void Show(bool show) override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void InitRankBtn();
    void InitShow(int mode);

    // Tower.
    void SetTowerInfo(int a, int b, int level);
    void SetTowerRankScore(int rank, int count, int score);
    void UpdateTowerGroupInfo();
    // Bomb-rain tip.
    void PlayBombRainTipAnim(bool show);
    void UpdateBombRainAnim();
    // PvE score and target.
    void SetPveRankScore(int rank, int count, int score);
    void RefreshPveTarShow();
    void UpdatePveScoreTargetShow();
    // Experience and health.
    void SetExpInLevel(int level, int exp)
    {
        m_level = level;
        m_exp = exp;
    }
    void UpdateMyHp();
    // Boss bars.
    void SetBossHp(const GameUnit* unit);
    // Rankings and scores.
    void SetMultiRankScore(int rank, int count, int score);
    void UpdateMultiRankAnim();
    void SetMultiGroupVisible(bool visible);
    void SetEatFishNumInfo(int rank, int, int);
    void SetEatFishScoreInfo(int rank, int count, int score);
    void RefreshMultiModeScore();
    void RefreshStealEggScore();
    // Dodge ball and thunder strike.
    void RefreshDodgeBallInfo(int rate, int count);
    void UpdateDodgeBallLiveFishNum();
    void RefreshThunderStrikeTime(int ms);
    // The story level.
    bool IsLevelMode() const { return m_bLevelMode; }
    void SetLevelModeTime(int seconds);
    void SetLevelModeTimeVisible(bool visible);
    void SetLevelModeCoinNum(int) {}
    void SetLevelModeRound(int) {}
    void SetLevelModeCombo(bool, int) {}
    void SetTuitionTarget() {}

    int GetMode() const { return m_mode; }
    int GetTowerLevel() const { return m_towerLevel; }
    int GetBossBand() const { return m_bossBand; }
    int GetThunderTime() const { return m_thunderTime; }
    int GetLevelModeTime() const { return m_levelModeTime; }
    int GetExpLevel() const { return m_level; }
    int GetExp() const { return m_exp; }
    bool GetBombRainTipShown() const { return m_tipStopFrame == kTipStopFrame; }
    const _st_exp* GetBarInUse() const { return m_pExp; }
    fplayer::character* GetRankTab() const { return m_pRankTab; }
    fplayer::character* GetRankBlue() const { return m_pRankBlue; }
    bool IsCountDownWarning() const { return m_bCountDownWarning; }
    fplayer::character* GetPlayerRankBtn() const { return m_pBtnPlayerRank; }
    const st_multi_group& GetMultiGroup() const { return m_multi; }

private:
    void InitExp(_st_exp& exp, fplayer::character* root);
    void InitLevelGroup();
    void SetFishIcons(int count);
    // The player's team: the hero's, or the watched one's for an observer.
    int OwnTeam() const;
    bool IsRankButton(const fplayer::character* ch) const;
    void BindUnder(fplayer::character* root,
                   std::initializer_list<std::pair<fplayer::character**, const char*>> clips);
    void BindMultiGroup();
    // Race points per team (team modes) or per player slot (the others).
    void SetTeamEatPoints(const PlayGround& ground);
    void SetPlayerEatPoints(const PlayGround& ground);
    // The point of a race slot: the player's own point stands in for "me".
    void SetEatPoint(int slot, bool me, int colour, int count, bool shown);

    st_tower_group m_tower;
    st_pve_group m_pve;
    st_multi_group m_multi;
    st_live_group m_live;
    st_level_group m_levelGroup;
    fplayer::character* m_pReward = nullptr;
    fplayer::character* m_pRewardNumber = nullptr;
    fplayer::character* m_pRewardText = nullptr;
    fplayer::character* m_pBoss = nullptr;
    fplayer::character* m_pBoss01 = nullptr;
    _st_exp m_bossExp;
    _st_exp m_boss01Exp;
    // "bgboss.bgbos", ".bgbos01", ".bgbos02", then the same of "bgboss01".
    fplayer::character* m_pBossBars[6] = {};
    fplayer::character* m_pTip = nullptr;
    float m_tipRestY = 0;
    int m_tipStopFrame = 0;
    fplayer::character* m_pEffectHook = nullptr;
    fplayer::character* m_pRankTab = nullptr;
    fplayer::character* m_pRankBlue = nullptr;
    fplayer::character* m_pBtnPlayerRank = nullptr;
    fplayer::character* m_pBtnTeamRank = nullptr;
    fplayer::character* m_pBtnEgg = nullptr;

    int m_mode = 0;
    int m_towerLevel = 0;
    int m_pveScore = 0;
    int m_level = -1, m_exp = -1;
    bool m_bRankAnim = false;
    int m_shownRank = 1, m_newRank = 1;
    int m_thunderTime = 0;
    int m_aliveFish = 0, m_totalFish = 0;
    bool m_bLevelMode = false;
    _st_exp* m_pExp = nullptr;
    int m_bossBand = 1;
    int m_levelModeTime = -1;
    bool m_bCountDownWarning = false;
};
