/*
 * Runs item packs and quest lines off one countdown, so a beat serves one or the other. Packs go
 * first; quest messages gather until the pack queue is empty, then one block is shown and all of
 * them are cleared. While a block's time runs, new packs wait too. Shown lines are known by their
 * text handles, where -1 means none.
 */
#include "Game/game/entities/Actors/Draw2dMsgMgr.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/FontMgr.h"

namespace {
// Height of the first line by the number of lines shown (2 to 6).
const float kQuestFirstLineHeight[7] = {0, 0, 100, 91, 83, 74, 66};
} // namespace

Draw2dMsgMgr::Draw2dMsgMgr()
{
    for (int& handle : m_questLines)
        handle = -1;
}

void Draw2dMsgMgr::DeInit()
{
    m_packs.clear();
    m_questMsgs.clear();
}

void Draw2dMsgMgr::AddMsgPack(ItemMsgPacket* pack, bool first)
{
    if (!pack)
        return;
    if (first)
        m_packs.emplace_front(pack);
    else
        m_packs.emplace_back(pack);
}

void Draw2dMsgMgr::Update(int dt)
{
    m_timer -= dt;
    // The countdown must fall below zero, so after a pack the next beat comes once more than 500
    // ms have passed. When idle it rests at 0, and any positive dt gets through.
    if (m_timer >= 0)
        return;
    if (!m_packs.empty()) {
        // One pack leaves the queue at each beat, so the queue drains and quest lines follow.
        m_lastPack = *m_packs.front();
        m_packs.pop_front();
        ++m_packsTaken;
        m_timer = kPackPaceMs;
        return;
    }
    m_timer = 0;
    CheckQuestProcessMsg();
}

int Draw2dMsgMgr::CheckQuestProcessMsg()
{
    struct Line {
        const std::string* text;
        uint32_t colour;
    };
    std::vector<Line> lines;
    for (size_t i = 0; i < m_questMsgs.size() && lines.size() < kQuestLines; ++i) {
        QuestProcessMsg& first = m_questMsgs[i];
        // A quest's group starts only while two places are free, so a first line can't take the
        // sixth place.
        if (first.kind != QuestProcessMsg::FIRST_LINE || lines.size() >= 5)
            continue;
        lines.push_back({&first.text, first.colour});
        first.kind = QuestProcessMsg::TAKEN;
        for (size_t j = i + 1; j < m_questMsgs.size() && lines.size() < kQuestLines; ++j) {
            QuestProcessMsg& other = m_questMsgs[j];
            if (other.questId != first.questId)
                continue;
            if (other.kind == QuestProcessMsg::FURTHER_LINE)
                lines.push_back({&other.text, other.colour});
            // A repeated first line of the same quest is marked taken without being shown, so the
            // outer loop starts no second group for it.
            if (other.kind == QuestProcessMsg::FIRST_LINE || other.kind == QuestProcessMsg::FURTHER_LINE)
                other.kind = QuestProcessMsg::TAKEN;
        }
    }
    // A lone line is discarded, not kept for later. Past this test the count is 2 to 6, as the
    // height table needs.
    if (lines.size() < 2) {
        m_questMsgs.clear();
        return 0;
    }
    float x = float(SCREEN_WIDTH) * 0.5f;
    if (x < 0 || x > scaling_X * 480.0f)
        x = 240.0f;
    // The old texts go before their handles are overwritten, else nothing could remove them.
    ClearQuestShowMsg();
    const float h = kQuestFirstLineHeight[lines.size()];
    if (FontMgr* fonts = FontMgr::s_instance.get())
        for (size_t i = 0; i < lines.size(); ++i) {
            // With scaling_Y at 1, three lines sit at heights 91, 108.5 and 126.
            const eng::core::vector3d<float> at(x, h + float(i) * (scaling_Y * 17.0f + 0.5f), 0);
            m_questLines[i] = fonts->autoDraw2dText(lines[i].text->c_str(), at, eng::video::SColor(lines[i].colour), 16,
                                                    1.0f, 5, FontMgr::FONT_TTF, FONT_STYLE(1),
                                                    eng::video::SColor(0xFF000000u), true, 0);
        }
    m_timer = kQuestShowMs;
    // Cleared only after drawing, because the lines point at the texts in here. Messages that
    // found no place go too.
    m_questMsgs.clear();
    return 1;
}

void Draw2dMsgMgr::ClearQuestShowMsg()
{
    FontMgr* fonts = FontMgr::s_instance.get();
    for (int& handle : m_questLines) {
        if (handle != -1 && fonts)
            fonts->ForceRemoveAutoText(handle);
        handle = -1;
    }
}
