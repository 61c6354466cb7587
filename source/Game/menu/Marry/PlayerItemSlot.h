#pragma once
// One proposal of the proposal list: the proposer's name and portrait, the offered ring's name and
// preview, the message, and the accept and refuse buttons.
#include "Game/data/MarriageInfo.h"
#include "Game/menu/ListSlotBase.h"
#include "Game/menu/ModelInfo.h"

#include <string>

// The request a proposal slot is filled with, through the list interface.
struct MarriageRequestData : public ListDataBase {
    explicit MarriageRequestData(const MarriageRequest* r) : request(r) {}
    const MarriageRequest* request;
};

class PlayerItemSlot : public ListSlotBase {
public:
    static constexpr int kTexts = 5;
    static const char* const s_itemTextChr[kTexts];
    enum Text { TXT_NAME, TXT_LABEL, TXT_NUMBER, TXT_RING, TXT_INFO };

    PlayerItemSlot() { m_request.id = 0; }
    PlayerItemSlot(BaseMenu* menu, DlgBase* owner, fplayer::character* clip);

    void Init() override;
    // data is a MarriageRequestData; nothing happens without a request.
    void Fill(const ListDataBase* data) override;
    void Clear() override;
    bool onPressed(int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(int controller, const RoradeVO::Cursor& cursor) override;
    // Writes the proposer's name once the platform client knows it.
    void update();

    bool HasData() const { return m_bHasData; }
    const MarriageRequest& Request() const { return m_request; }
    const std::string& Name() const { return m_name; }
    fplayer::character* TextClip(int i) const { return m_texts[i]; }
    fplayer::character* Portrait() const { return m_pPortrait; }
    fplayer::character* RingAnchor() const { return m_pRingAnchor; }
    fplayer::character* YesButton() const { return m_pBtnYes; }
    fplayer::character* NoButton() const { return m_pBtnNo; }
    ModelInfo& RingModel() { return m_ringModel; }

private:
    void SetText(fplayer::character* clip, const char* text);

    fplayer::character* m_texts[kTexts] = {};
    std::string m_name;
    MarriageRequest m_request;
    fplayer::character* m_pPortrait = nullptr;
    fplayer::character* m_pRingAnchor = nullptr;
    fplayer::character* m_pBtnYes = nullptr;
    fplayer::character* m_pBtnNo = nullptr;
    ModelInfo m_ringModel;
    bool m_bHasData = false;
};
