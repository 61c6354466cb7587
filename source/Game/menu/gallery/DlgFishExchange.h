#pragma once
// Breaking one fish into pearls: the fish on the left, the pearls it gives on the right; after a
// confirmation the request goes out, the fish fades for two seconds and the pearls obtained are
// shown, with a bonus when the server granted the higher amount.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "eng/core/SColor.h"

#include <cstdint>
#include <string>

class DlgFishExchange : public DlgBase {
public:
    enum { STATE_INFO = 0, STATE_FADING = 1, STATE_RESULT = 2, STATE_DONE = 3 };
    static constexpr int kFadeMs = 2000;

    DlgFishExchange(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller,
                    const RoradeVO::Cursor& cursor) override;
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

    // The pearls the fish gives, as the resolve reply stored them.
    void ShowNormalInfo();
    // The breaking reply reported success: the fade starts.
    void ShowResultInfo();
    void ShowResultFailed();
    // The message box's answer to the confirmation; only its confirm button proceeds.
    void CallbackExchangeFish(void* code);

    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pFishTitle = nullptr;
    fplayer::character* m_pFishName = nullptr;
    fplayer::character* m_pPearlTitle = nullptr;
    fplayer::character* m_pPearlName = nullptr;
    fplayer::character* m_pBtnOkText = nullptr;
    fplayer::character* m_pBtnOk = nullptr;
    fplayer::character* m_pBtnClose = nullptr;
    fplayer::character* m_pFishDC = nullptr;
    fplayer::character* m_pPearlDC = nullptr;
    fplayer::character* m_pAnim = nullptr;
    fplayer::character* m_pFishLight = nullptr;
    fplayer::character* m_pPearlLight = nullptr;
    fplayer::character* m_pFishBonus = nullptr;
    fplayer::character* m_pPearlBonus = nullptr;
    eng::video::SColor m_fadeColor{0xFFFFFFFFu};
    uint32_t m_fishId = 0;
    uint32_t m_raceId = 0;
    uint32_t m_pearls = 0;
    uint32_t m_bonusPearls = 0;
    std::string m_fishName;
    bool m_bSent = false;
    ModelInfo m_fishModel;
    // The fish's unit id, written by the opener before Show.
    uint64_t m_fishGuid = 0;
    bool m_bFailed = false;
    int m_state = STATE_INFO;
    int m_fadeTime = kFadeMs;
    float m_modelScale = 0.7f;
    double m_iconInset = 0.4;

private:
    bool Ready() const;
    void UpdateState(int ms);
    void ShowResult();
    void StartWait(int code);
    void AskToBreak();
};
