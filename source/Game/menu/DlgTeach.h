#pragma once
// The controls teaching screen on the overlay's "DlgTeach": three pages per control type, each a
// detail text, a description and one of twelve animations; arrows or a swipe page through them,
// six tabs preview the other control types, a switch sets automatic movement. Reading the last
// page marks the newcomer task 113. The solo teaching match uses a reduced form with one OK
// button that advances its tutorial.
#include "Game/menu/DlgBase.h"
#include "fplayer/src/rezove/RoradeVO.h"

class DlgTeach : public DlgBase {
public:
    static constexpr int kPages = 3;
    static constexpr int kCtrlTypes = 6;
    static constexpr int kAnims = 12;
    static constexpr int kNewcomerTask = 113;

    DlgTeach(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgTeach() override;

    bool Init() override;
    void Release() override {}
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;
    void Update(int ms) override;
    void Show(bool show) override;
    void FreeTexture() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void _SetText(int page);
    void UpdatePageArrow();
    void DisplaySetting();
    // The reduced form: only the detail text, the animation and OK (v), or the full screen.
    void SetBtnSureVisible(bool v);
    void SetSoloModeTeachBtnVisible();

    // The detail and description text ids and the animation index (0-11) of a control type's
    // page; type and page are clamped into their tables.
    static int DetailTextOf(int type, int page);
    static int DescTextOf(int type, int page);
    static int AnimOf(int type, int page);

    int GetPage() const { return m_page; }
    int GetCtrlType() const { return m_ctrlType; }
    int GetSelectedTab() const { return m_selectedTab; }

private:
    // Selects a tab: tab frames, tab text colours and the previewed control type.
    void SelectTab(int tab);
    void SetTabTexts();
    void ShowOnlyAnim(int anim);
    // One page on (next) or back; on the last page next closes the screen.
    void TurnPage(bool next);
    int TabOf(const fplayer::character* ch) const;
    bool InTeachingMatch() const;

    int m_page = 0;
    fplayer::character* m_pTitle = nullptr;
    fplayer::character* m_pTitleText = nullptr;
    fplayer::character* m_pArrows[2] = {};
    fplayer::character* m_pDetail = nullptr;
    fplayer::character* m_pDesc = nullptr;
    fplayer::character* m_pPageMarks[kPages] = {};
    fplayer::character* m_pDrag = nullptr;
    fplayer::character* m_pBtnSetting = nullptr;
    fplayer::character* m_pBtnLeave = nullptr;
    fplayer::character* m_pTabs[kCtrlTypes] = {};
    fplayer::character* m_pTabBtns[kCtrlTypes] = {};
    fplayer::character* m_pAutoMove = nullptr;
    fplayer::character* m_pAnims[kAnims] = {};
    int m_ctrlType = 0;
    int m_selectedTab = 0;
    RoradeVO::Cursor m_swipeStart{};
    bool m_swiping = false;
    fplayer::character* m_pBtnSure = nullptr;
};
