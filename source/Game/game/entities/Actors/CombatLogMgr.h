#pragma once
// Paces the combat results the server sends: each waits until it is 251 ms old and its unit
// showed nothing for 100 ms (the focus player's side shows at once); results older than
// 2,000 ms, or about units that left, are dropped.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <list>
#include <memory>

// One combat result about a unit (built by the combat packet handler).
struct CombatLog {
    int32_t logType = 0;
    int32_t value = 0;
    uint64_t targetGuid = 0;
    uint64_t sourceGuid = 0;
    uint64_t thirdGuid = 0;
    // Application ms at creation.
    uint32_t createTime = 0;
    uint32_t extraValue = 0;
    char text[64] = {};
    uint32_t displayState = 0;
};

class CombatLogMgr : public Singleton<CombatLogMgr> {
public:
    static constexpr int kShowAge = 251;
    static constexpr int kDropAge = 2000;
    static constexpr int kUnitPace = 100;

    void Init() { m_logs.clear(); }
    void DeInit() { m_logs.clear(); }
    // Takes the record; a null one is ignored.
    void AddCombatLog(CombatLog* log);
    void Update(int dt);
    // The step at an application time.
    void UpdateAt(uint32_t now);
    size_t Count() const { return m_logs.size(); }

private:
    std::list<std::unique_ptr<CombatLog>> m_logs;
};
