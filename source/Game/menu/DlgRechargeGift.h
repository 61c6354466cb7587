#pragma once
// The overlay's first top-up gift panel: the rewards of the portal's first top-up record (goods as
// turning previews, other rewards as pictures with a count), regional title art and one button
// whose role follows the player's first top-up status: go to the recharge screen, or claim the
// gift into the mail.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"
#include "base/http/ParamList.h"
#include "eng/core/vector3d.h"

#include <string>
#include <vector>

class DlgRechargeGift : public DlgBase {
public:
    static constexpr int kGoodsSlots = 8;
    static constexpr int kValueSlots = 7;
    static constexpr int kPlusSigns = 3;
    // The action button's frames: claim (normal, pressed), then recharge (normal, pressed).
    static constexpr int kClaimFrame = 0;
    static constexpr int kRechargeFrame = 2;

    struct Slot {
        fplayer::character* clip = nullptr;
        fplayer::character* drawClip = nullptr;
        fplayer::character* text = nullptr;
        // Into the goods or value previews; -1 for none.
        int preview = -1;
    };

    DlgRechargeGift(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool IsShow() override;
    void Update(int ms) override { DlgBase::Update(ms); }
    void Release() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }

    void SetRechargeInfo(const FirstRechargeInfo& info);
    // Sorts the record's awards into goods and values and shows them with the button.
    void GetRecentReward();
    // A claim's reply: the news count is asked for again whatever the answer.
    static void FetchPayAwardCallback(ParamList& values, void* user);

    const FirstRechargeInfo& GetInfo() const { return m_info; }
    const std::vector<RechargeRewardItem>& GetGoods() const { return m_goods; }
    const std::vector<RechargeRewardItem>& GetValues() const { return m_values; }
    const std::vector<ModelInfo>& GetGoodsPreviews() const { return m_goodsPreviews; }
    const std::vector<ModelInfo>& GetValuePreviews() const { return m_valuePreviews; }
    const eng::core::vector3d<float>& GetRotation() const { return m_rotation; }

private:
    // The preview of a reward that is no goods: its picture by type.
    static ModelInfo ValuePreview(const std::string& type);
    // Files an "item" award: goods when its row has a 3D model, else a value.
    void SortItemAward(const RechargeRewardItem& award);
    void ShowRewards();
    void ShowButton();
    void AskForRecord();
    bool InputClosed() const { return EffectRunning(); }

    fplayer::character* m_title = nullptr;
    fplayer::character* m_btnAction = nullptr;
    fplayer::character* m_btnLabel = nullptr;
    fplayer::character* m_btnClose = nullptr;
    fplayer::character* m_titleText = nullptr;
    fplayer::character* m_light = nullptr;
    std::vector<RechargeRewardItem> m_goods;
    std::vector<RechargeRewardItem> m_values;
    fplayer::character* m_plus[kPlusSigns] = {};
    Slot m_goodsSlots[kGoodsSlots];
    Slot m_valueSlots[kValueSlots];
    std::vector<ModelInfo> m_goodsPreviews;
    std::vector<ModelInfo> m_valuePreviews;
    FirstRechargeInfo m_info;
    // Shared by the goods previews: they keep turning from where they were.
    eng::core::vector3d<float> m_rotation{0, 0, 0};
};
