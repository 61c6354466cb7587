#pragma once
// The match configuration body the game server sends once a match is loaded, written field by
// field in its three sections: the fake peers, the local server and the fuzz seeds use it.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace authoring {

struct MatchConfigLevel {
    float scale = 1;
    float speed = 10;
    int32_t energyMax = 100;
    int32_t energyRecovery = 1;
    int32_t energyRecoveryIdle = 2;
    int32_t energyCost = 1;
    int32_t levelUpExp = 100;
    int32_t feverTime = 15000;
    int32_t npcFeverTime = 15000;
};

struct MatchConfig {
    // ---- section 1 ----
    std::vector<MatchConfigLevel> levels = std::vector<MatchConfigLevel>(6);
    std::vector<float> speedLevels = std::vector<float>(9, 1.0f);
    // The counts written (-1: the size of the list).
    int32_t levelCount = -1;
    int32_t speedLevelCount = -1;
    float groundY = 0;
    float width = 100;
    float height = 100;
    float center[3] = {0, 0, 0};
    float defaultFishSize = 1;
    int32_t fakeDeathTime = 3000;
    bool rebornWithMoney = false;
    bool rebornUseCoin = false;
    int32_t rebornCost = 0;
    int32_t endScoreInTurn = 0;
    // ---- section 2 ----
    float scaleItem = 1;
    float speedItem = 1;
    bool activeAttribute = false;
    int32_t beans = 0;
    bool canRescue = false;
    int32_t rescueTime = 0;
    int32_t rescueRange = 0;
    int32_t freeLottoCost = 0;
    int32_t emergencySoundTime = 0;
    bool needOverTime = false;
    bool overTimeCanReborn = false;
    int32_t overTimeDeathDelta = 0;
    bool lockMove = false;
    int32_t baseProto = 0;
    int32_t baseShieldProto = 0;
    int32_t activeItemMax = 0;
    bool slotUseCoin = false;
    int32_t slotCost = 0;
    int32_t autoAddItemLevel = 0;
    bool baseLooksLikeHero = false;
    int32_t firstSpecialItemCd = 0;
    int32_t alphaFar = 0;
    int32_t alphaNear = 0;
    float alphaChangeDist = 0;
    int32_t aiMaxWaves = 0;
    int32_t tdBossProto = 0;
    int32_t eliteWaveDelta = 0;
    int32_t eliteTypes = 0;
    int32_t aiMaxNum = 0;
    float aiTolerance = 1;
    int32_t killA = 0;
    int32_t killB = 0;
    std::array<int32_t, 32> eliteNum{};
    std::array<int32_t, 32> eliteList{};
    std::array<int32_t, 32> towerProtos{};
    int32_t rescueTimeIncPerMin = 0;
    int32_t alphaChangeDistFar = 0;
    bool callFuncUseCoin = false;
    int32_t callFuncCost = 0;
    int32_t callFuncItem = 0;
    bool disableSpeedUp = false;
    // ---- section 3 ----
    float aiScaleRatio = 1;
    bool rebornToMaxLevel = false;
    // Special items: id and cool-down.
    std::vector<std::pair<uint32_t, int32_t>> specialItems;
    int32_t specialItemCount = -1;
    int32_t alphaTeammate = 0;
    bool hpAttribute = false;
    bool aiHpAttribute = false;
    bool hasGameItem = false;
    int32_t protectTimeAfterHit = 0;
    int32_t castDelayAfterHit = 0;
    int32_t killsToFinish = 0;
    bool canReborn = false;
    int32_t maxIdleTime = 0;
    bool spawnAiOnGround = false;
    int32_t trainExpPerGame = 0;
    int32_t immortalPlayerSpawn = 0;
    int32_t immortalNpcSpawn = 0;
    bool limitRebornTimes = false;
    int32_t normalRebornTimes = 0;
    int32_t vipRebornTimes = 0;
    int32_t cameraControlTime = 0;
    int32_t remainTimeToScore = 0;
};

// The body up to and including field `lastField` (1..75; 15 ends section 1, 54 section 2).
std::vector<uint8_t> WriteMatchConfig(const MatchConfig& config, int lastField = 75);

} // namespace authoring
