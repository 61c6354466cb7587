/*
 * Shows one contest and asks for consent before entering it. The caller hands the contest over
 * with ShowRewardInfo and then calls Show(true), which turns the stored copy into texts. Presses
 * and releases only change button frames; a click either closes the dialog or runs Confirm, which
 * opens the waiting room if the checks pass.
 */
#pragma once
// The confirmation before enrolling in a single contest: its rewards, timing note and fee; the
// confirm runs the entry checks and goes to the waiting room.
#include "Game/menu/Contest.h"
#include "Game/menu/DlgBase.h"

class DlgContestEnroll : public DlgBase {
public:
    DlgContestEnroll(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);

    void ShowEffectFinish(bool, void*) override {}
    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    // Drags are taken here and have no effect.
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        // Handled as a normal release, so a button does not keep its pressed look.
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int) override {}
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    bool OnClickCommonBack() override { return BackToLastDlg(); }
    void _InitText() override;

    // Stores a copy, so the caller's list may change afterwards. The texts follow only at the next
    // Show(true).
    void ShowRewardInfo(const Contest& contest) { m_contest = contest; }
    const Contest& GetContest() const { return m_contest; }

private:
    void Confirm();

    fplayer::character* m_pTxtTitle = nullptr;
    fplayer::character* m_pTxtReward = nullptr;
    // Heading and value in turn: winner, then loser.
    fplayer::character* m_pRewardInfo[4] = {};
    fplayer::character* m_pTxtTime = nullptr;
    fplayer::character* m_pTimeNow[3] = {};
    fplayer::character* m_pTxtJoinMoney = nullptr;
    fplayer::character* m_pBtnSure = nullptr;
    // The part of the confirm button whose frame shows the press.
    fplayer::character* m_pSureLook = nullptr;
    fplayer::character* m_pSureLabel = nullptr;
    fplayer::character* m_pBtnSecond = nullptr;
    Contest m_contest;
    fplayer::character* m_pBtnClose = nullptr;
};
