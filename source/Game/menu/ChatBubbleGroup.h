#pragma once
// The in-match speech bubbles: eight slots, each held by one unit for the whole match and placed
// over that unit's fish every frame while it shows. Units keep the slot index they were given.
#include "Game/menu/DlgBase.h"
#include "eng/core/vector2d.h"

#include <cstdint>

class ChatBubbleGroup : public DlgBase {
public:
    static constexpr int kBubbles = 8;
    // Bottom piece shown: 0 the first tail, 1 the second; others leave both as they are.
    enum POSITION_TYPE { POSITION_TAIL1 = 0, POSITION_TAIL2 = 1 };

    struct ChatBubble {
        BaseMenu* m_pMenu = nullptr;
        fplayer::character* m_pRootClip = nullptr;
        fplayer::character* m_pTop = nullptr;
        fplayer::character* m_pMid = nullptr;
        fplayer::character* m_pTail1 = nullptr;
        fplayer::character* m_pTail2 = nullptr;
        fplayer::character* m_pText = nullptr;
        unsigned long long m_unitId = 0;
        // The text field's height as laid out: the least a bubble's middle grows to.
        static float m_textOriHeight;

        void Init(BaseMenu* menu, fplayer::character* clip);
        void SetText(const char* text);
        void SetPosition(eng::core::vector2d<float>& screenPos, POSITION_TYPE type);
    };

    ChatBubbleGroup(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);

    bool Init() override;
    void Update(int elapsedMs) override;
    // The group as a whole is never shown or hidden; only its bubbles are.
    void Show(bool) override {}

    // The first free slot, now held by unitId; -1 when all are held.
    int GetChatBubble(unsigned long long unitId);
    void SetBubbleText(int index, const char* text);
    void SetBubbleVisible(int index, bool visible);
    void RemoveChatBubble(unsigned long long unitId);

    ChatBubble m_bubbles[kBubbles];
    float m_bubbleOffset = 0;

private:
    ChatBubble* At(int index) { return index >= 0 && index < kBubbles ? &m_bubbles[index] : nullptr; }
};
