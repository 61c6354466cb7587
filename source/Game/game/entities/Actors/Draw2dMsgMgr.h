#pragma once
// Messages drawn on the 2D layer of a match: item message packs (money and item gains), shown
// one every 500 ms, and quest progress lines, shown as one block of 2 to 6 lines near the hero
// once no pack waits.
#include "base/thread/Singleton.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

// A queued floating message: kind, value, two further values and a text.
struct ItemMsgPacket {
    uint32_t kind = 0;
    uint32_t value = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    std::string text;
};

// One quest progress message.
struct QuestProcessMsg {
    enum Kind { FIRST_LINE = 21, FURTHER_LINE = 22, TAKEN = 24 };
    int kind = FIRST_LINE;
    uint32_t questId = 0;
    std::string text;
    uint32_t colour = 0xFFFFFFFFu;
};

class Draw2dMsgMgr : public Singleton<Draw2dMsgMgr> {
public:
    static constexpr int kQuestLines = 6;
    static constexpr int kPackPaceMs = 500;
    static constexpr int kQuestShowMs = 2000;

    Draw2dMsgMgr();
    void Init() { m_packs.clear(); }
    void DeInit();
    // Takes the pack; first puts it at the front.
    void AddMsgPack(ItemMsgPacket* pack, bool first);
    void AddQuestMsg(const QuestProcessMsg& msg) { m_questMsgs.push_back(msg); }
    void Update(int dt);
    // Shows the gathered quest lines; 1 when a block was shown.
    int CheckQuestProcessMsg();
    void ClearQuestShowMsg();

    size_t PackCount() const { return m_packs.size(); }
    size_t QuestMsgCount() const { return m_questMsgs.size(); }
    const int* QuestLineHandles() const { return m_questLines; }
    // Packs taken off the queue so far, and the last one.
    int PacksTaken() const { return m_packsTaken; }
    const ItemMsgPacket& LastPack() const { return m_lastPack; }
    int Timer() const { return m_timer; }

private:
    std::list<std::unique_ptr<ItemMsgPacket>> m_packs;
    int m_timer = 0;
    std::vector<QuestProcessMsg> m_questMsgs;
    int m_questLines[kQuestLines];
    int m_packsTaken = 0;
    ItemMsgPacket m_lastPack;
};
