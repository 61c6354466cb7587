#pragma once
// The panel beside the HUD that states a match's goal and the progress towards it: tower scores,
// the PvE score and target, the experience and health bar, the boss bars, the rankings, both
// sides' and the egg scores, dodge-ball and thunder-strike counters, and the story level's
// target. The router (CHudTargetMgr) sets it up per mode and feeds it.
#include "Game/menu/DlgBase.h"
#include "Game/menu/HudEatFishRace.h"
#include "Game/menu/HudFlyEffects.h"
#include "base/proto/UserId.h"
#include "eng/core/vector2d.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class GameUnit;
class Model;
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
    // The level animation's frame at which each level 0 to 5 is complete.
    static constexpr int kExpStageFrames[6] = {0, 9, 24, 44, 69, 69};
    static constexpr int kScoreShakeTimes = 6;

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
    // A digit's draw hook and the digit it draws (-1: none).
    struct DigitHook {
        fplayer::character* hook = nullptr;
        int digit = -1;
    };
    struct st_level_group {
        static constexpr int kTargetDigits = 9, kCoinDigits = 5, kTimeDigits = 3;
        fplayer::character* root = nullptr;
        fplayer::character* bgjindan = nullptr;
        fplayer::character* bgjindan01 = nullptr;
        fplayer::character* bgjinbi01 = nullptr;
        fplayer::character* bgjinbi = nullptr;
        fplayer::character* bgdaojishi = nullptr;
        fplayer::character* bgtime = nullptr;
        fplayer::character* bgmax = nullptr;
        fplayer::character* bgcombo01 = nullptr;
        fplayer::character* bgcombo02 = nullptr;
        _st_exp exp;
        fplayer::character* bgblood = nullptr;
        fplayer::character* bgtutiontarget = nullptr;
        fplayer::character* tutionText = nullptr;
        fplayer::character* targetHook = nullptr;
        fplayer::character* roundHook = nullptr;
        // The hooks the movie has, in numeric order (a missing one shortens its list).
        std::vector<fplayer::character*> targetDigitHooks;
        std::vector<fplayer::character*> roundDigitHooks;
        std::vector<DigitHook> coin01Digits;
        std::vector<DigitHook> coinDigits;
        std::vector<DigitHook> timeDigits;
        std::unique_ptr<Model> model;
        bool drawIcon = false;
        std::string iconPath;
        // The target's digits (10 draws the slash) and the round's.
        std::vector<int> digits;
        std::vector<int> roundDigits;
        bool targetReached = false;
        // How many of the digits are the current value.
        int digitCount = 0;
    };

    DlgHudTarget(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgHudTarget() override;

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
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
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
    void UpdateExpInLevel(int ms);
    void RefreshCurLevelAndExp(int level, int exp);
    void UpdateMyHp();
    // Flying experience effects, from the player's fish to the bar in use.
    void ShowEff(const char* effectFile, int soundId);
    void UpdateEff();
    void RenderEff();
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
    void SetLevelModeCoinNum(int n);
    void SetLevelModeRound(int round);
    void SetLevelModeCombo(bool show, int n);
    void UpdateLevelModeTarget();
    void CreatLeveModeTarModel();
    void SetTuitionTarget();
    // The decimal digits of n, most significant first; none for a negative n.
    static void TranslateNumberToDigit(std::vector<int>& digits, int n);
    // The image the level group's draw hook of that id shows now (hooks 2 and up); empty for none.
    std::string GetLevelHookImage(int id) const;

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
    const HudFlyEffects& GetFlyEffects() const { return m_effects; }
    const st_level_group& GetLevelGroup() const { return m_levelGroup; }
    eng::core::vector2d<float> GetEffectTarget() const { return m_effTarget; }

private:
    void InitExp(_st_exp& exp, fplayer::character* root);
    void InitLevelGroup();
    // The player ranking answers the tutorial step that points at it.
    void InitResponseArea();
    void RegisterLevelHooks(SwfDisplayCallback callback);
    // Draws what the level group's hook of that id shows; false for an id of no level hook.
    bool DrawLevelHook(int x, int y, int w, int h, int id);
    void DrawTarget(int x, int y, int w, int h);
    void DrawInset(const char* image, int x, int y, int w, int h);
    // Panel images are drawn in the panel's colour; nothing when the image is missing.
    void DrawPanelImage(const char* image, int x, int y, int w, int h);
    void ApplyLevelTargetType(int type);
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
    int m_lastLevel = -1, m_lastExp = -1;
    int m_scoreShake = 0;
    HudFlyEffects m_effects;
    eng::core::vector2d<float> m_effTarget;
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

// The panel of the in-match menus; null outside a match.
DlgHudTarget* IgmHudTargetPanel();
