/*
 * Keeps the state of the own-profile dialog and declares its input handlers. Texts, buttons, boxes
 * and medals sit in arrays sized by the constants in the class, so each is reached by its index,
 * and their clip pointers start out null. Input comes in through the overridden handlers, scores
 * come in through RefreshMyInfoVal, and the inline getters expose part of the state without
 * changing it.
 */
#pragma once
// The logged-in player's own profile: name, level, gender, VIP mark and portrait; four boxes
// (partner, guild, leaderboard score, a counter) with their buttons; five medals with their
// previews and counts; the top bar's money figures; and buttons to the web portal's pages.
// Closes itself when the logged-in user changes.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "base/proto/UserId.h"

class MenuBar;

class DlgMyInformation : public DlgBase {
public:
    // Text indexes run from 0 to 13, the range that the bits of kFixedTextMask cover. Its value
    // 0x3D54 has bits 2, 4, 6, 8, 10, 11, 12 and 13 set, which leaves texts 0, 1, 3, 5, 7 and 9
    // without a fixed string. Adding or reordering texts means working the mask out again.
    static constexpr int kTexts = 14;
    static constexpr int kButtons = 8;
    static constexpr int kBoxes = 4;
    static constexpr int kMedals = 5;
    // The texts that take a fixed string (bit i for text i).
    static constexpr unsigned kFixedTextMask = 0x3D54;
    // Lies above the box indexes 0 to 3 and the medal indexes 0 to 4, so as an id it cannot be
    // mistaken for either.
    static constexpr int kPortraitCallback = 100;
    static constexpr float kMedalScale = 3.5f;
    static const char* const _infor_txt_name[kTexts];
    static const int _infor_txt_str_id[kTexts];
    static const char* const _infor_btn_name[kButtons];
    static const char* const _infor_box_icon[kBoxes];

    DlgMyInformation(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);
    ~DlgMyInformation() override;

    bool Init() override;
    void Release() override {}
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        // A release outside a button takes the same path as one over it, so both leave the dialog
        // in the same state.
        return onReleased(path, ch, controller, cursor);
    }
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;

    void SetUserRelatedInfo();
    void SetServerSupportedInfo();
    void SetMyMoneyInfo();
    void SetHonorInfo();
    void SetMyInfo();
    void onClickedBtn(int index);
    void ShowVipTip(bool canBuy, bool dropQueued);
    void CallbackVip(void* result);
    // A leaderboard score of the own user arrived: key 4 or 44.
    void RefreshMyInfoVal(unsigned key, unsigned value);

    // Read by the tests.
    MenuBar* GetMenuBar() const { return m_pMenuBar; }
    // An index outside 0 to 13 gives null, and so does a text whose clip is not bound, so callers
    // must test the result.
    fplayer::character* GetText(int i) const { return i >= 0 && i < kTexts ? m_infoTexts[i] : nullptr; }
    fplayer::character* GetButton(int i) const { return i >= 0 && i < kButtons ? m_infoButtons[i] : nullptr; }
    fplayer::character* GetVipButton() const { return m_btnVip; }
    // A reference has no null to stand for a bad index, so i must already be 0 to 4.
    const ModelInfo& GetMedalPreview(int i) const { return m_medals[i].preview; }
    // Reads m_score4, not m_score44; the value is -1 until a score is stored.
    int GetLeaderboardScore() const { return m_score4; }
    bool IsVipTipPending() const { return m_vipPending; }
    bool IsGuildStorePending() const { return m_guildStorePending; }

private:
    struct Medal {
        fplayer::character* callback = nullptr;
        fplayer::character* name = nullptr;
        fplayer::character* count = nullptr;
        ModelInfo preview;
    };
    void BindMenuBar();
    void BindMedals();
    void OpenPortalPage(const char* page);
    void OpenFriendList();
    void OpenGuild();
    void ClickVip();
    void DrawMedal(int i, int x, int y, int w, int h);

    Medal m_medals[kMedals];
    fplayer::character* m_infoTexts[kTexts] = {};
    fplayer::character* m_infoButtons[kButtons] = {};
    fplayer::character* m_boxCallbacks[kBoxes] = {};
    fplayer::character* m_portrait = nullptr;
    fplayer::character* m_gender = nullptr;
    fplayer::character* m_btnVip = nullptr;
    int m_score44 = -1;
    int m_score4 = -1;
    bool m_guildStorePending = false;
    MenuBar* m_pMenuBar = nullptr;
    _UserId m_shownUser;
    bool m_vipPending = false;
};
