/*
 * Declares the state and the fixed set of views behind the ladder. The tier list and the selected
 * index are the source; the large and small reward lists are derived from them and must be rebuilt
 * when either changes. Three scrolling books map entries of these lists onto the view arrays
 * through fill methods with a common signature. Clip pointers are found in Init and stay null when
 * a clip does not exist.
 */
#pragma once
// The overlay's top-up reward ladder: one tab per tier not yet claimed (the first top-up reward
// and the portal's cumulative tiers), the selected tier's rewards in a row of large previews and
// a row of small ones, how much more the player has to top up, a claim button and a way to the
// recharge screen. A claim goes to the portal and the mail screen takes over.
#include "Game/menu/AnimPlayingOnDragged.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "eng/core/vector3d.h"

#include <vector>

class ParamList;

class DlgFirstConsume : public DlgBase {
public:
    // The number of tab clips, not a limit on tiers: the book scrolls a longer list through them.
    static constexpr int kTabViews = 8;
    // Views in each reward row. It is also the offset of the small row's ids in displayCallback,
    // so the two uses must stay in step.
    static constexpr int kRewardViews = 6;
    // The claim state's frames.
    static constexpr int kClaimNormal = 0;
    static constexpr int kClaimPressed = 1;
    static constexpr int kClaimDisabled = 2;

    struct TabView {
        fplayer::character* clip = nullptr;
        fplayer::character* button = nullptr;
        fplayer::character* text = nullptr;
    };
    // One place in a reward row. The fill methods write the preview and displayCallback draws it
    // into drawClip.
    struct RewardView {
        fplayer::character* clip = nullptr;
        fplayer::character* drawClip = nullptr;
        fplayer::character* plus = nullptr;
        fplayer::character* text = nullptr;
        ModelInfo preview;
    };

    DlgFirstConsume(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool IsShow() override;
    void Update(int ms) override;
    void Release() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }

    // Takes a complete list, never an addition: earlier tiers are dropped and the selection
    // returns to the first.
    void SetRechargeInfo(const std::vector<RechargeInfo>& tiers);
    void SetTittleTxt();
    void InitTittleBook();
    // The book takes this as a member pointer, so the three int parameters must stay although the
    // last is not used.
    int FillTittleSlot(int view, int tier, int perLine);
    void ClearTittleSlot() {}
    // Rebuilds m_large and m_small from the selected tier; InitItemBook calls it before it sets up
    // the rows.
    void GetRecentReward();
    void InitItemBook();
    int FillItemSlot(int view, int reward, int perLine);
    void ClearItemSlot() {}
    void InitSmallItemBook();
    int FillSmallItemSlot(int view, int reward, int perLine);
    void ClearSmallItemSlot() {}
    void UpdateRewardStatus();

    const std::vector<RechargeInfo>& GetTiers() const { return m_tiers; }
    int GetSelected() const { return m_selected; }
    const std::vector<RechargeRewardItem>& GetLarge() const { return m_large; }
    const std::vector<RechargeRewardItem>& GetSmall() const { return m_small; }
    // The index is not checked in the view getters: it must be from 0 to kTabViews - 1 here and to
    // kRewardViews - 1 in the next two.
    const TabView& GetTab(int i) const { return m_tabs[i]; }
    const RewardView& GetLargeView(int i) const { return m_largeViews[i]; }
    const RewardView& GetSmallView(int i) const { return m_smallViews[i]; }
    const Book<DlgFirstConsume>& GetLargeBook() const { return m_largeBook; }

private:
    // Must hold before m_tiers is indexed with m_selected; it is false for an empty list and for
    // the initial -1.
    bool HasSelection() const { return m_selected >= 0 && m_selected < static_cast<int>(m_tiers.size()); }
    // "Top-up reward" and the tier's name, or the first top-up's title.
    std::string TabText(const RechargeInfo& tier) const;
    void SetUpBook(Book<DlgFirstConsume>& book, fplayer::character* area, int count, fplayer::character* group,
                   fplayer::character* view0, fplayer::character* view1, int axis, int filledRows, int perPage,
                   int (DlgFirstConsume::*fill)(int, int, int));
    void Claim();
    static void ClaimReply(ParamList& values, void* user);
    void ToRecharge();
    bool InputClosed() const { return EffectRunning(); }

    // The first top-up reward, if present, is at index 0. Tiers with status 2 are filtered out
    // before they get here.
    std::vector<RechargeInfo> m_tiers;
    bool m_claimAwaited = false; // a claim is out and its reply not back
    fplayer::character* m_btnClose = nullptr;
    fplayer::character* m_btnSure = nullptr;
    fplayer::character* m_btnClaim = nullptr;
    fplayer::character* m_claimState = nullptr;
    fplayer::character* m_tabArea = nullptr;
    fplayer::character* m_largeArea = nullptr;
    fplayer::character* m_smallArea = nullptr;
    fplayer::character* m_tierTitle = nullptr;
    fplayer::character* m_claimLabel = nullptr;
    fplayer::character* m_sureLabel = nullptr;
    Book<DlgFirstConsume> m_tabBook;
    Book<DlgFirstConsume> m_largeBook;
    Book<DlgFirstConsume> m_smallBook;
    // An index into m_tiers, not into the tab views, which may be scrolled. It can be out of range
    // until Show or Update sets it back to 0.
    int m_selected = -1;
    TabView m_tabs[kTabViews];
    RewardView m_largeViews[kRewardViews];
    RewardView m_smallViews[kRewardViews];
    // The selected tier's awards, each in exactly one of the two lists.
    std::vector<RechargeRewardItem> m_large;
    std::vector<RechargeRewardItem> m_small;
    // The first large view's designed place and the pitch to the second less 50, both measured
    // once in Init before any view is moved.
    float m_leftSlotX = 0;
    float m_slotGap = 0;
    // Radians; only Y changes, and all large models share it.
    eng::core::vector3d<float> m_turn{0, 0, 0};
};
