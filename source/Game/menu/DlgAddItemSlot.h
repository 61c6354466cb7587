#pragma once
// The item-slot choice of the tower modes while the match waits: a free option and a paid one,
// the reward of the mode's success achievement, and an 8 s count-down. Once chosen (or when the
// time is up) it closes, asks the server to resume the match and tells the HUD.
#include "Game/menu/DlgBase.h"
#include "eng/core/vector3d.h"

#include <cstdint>
#include <string>

class Model;

class DlgAddItemSlot : public DlgBase {
public:
    // The option buttons' frames.
    static constexpr int kButtonNormal = 0, kButtonPressed = 1, kButtonDisabled = 3;
    // The choice stays open this long.
    static constexpr uint32_t kChoiceMs = 8000;

    DlgAddItemSlot(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgAddItemSlot() override;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;
    void Update(int dt) override;
    void Show(bool show) override;
    void FreeTexture() override {}
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    void GetTowerModeSuccessReward();
    // The money check's callback: nothing to do, it names this panel as the prompt's owner.
    void CallbackDlgFlag(void*) {}

    bool IsChosen() const { return m_chosen; }
    int GetRewardStoreId() const { return m_rewardStoreId; }
    const std::string& GetRewardText() const { return m_rewardText; }
    // The millisecond clock the count-down reads (the engine's real-time clock; tests set their own).
    static uint32_t (*s_clock)();

private:
    bool Blocked() const;
    bool IsOption(const fplayer::character* ch) const;
    void ShowReward();
    void ReleaseModel();
    // Hides the panel, asks the server to resume and tells the HUD the choice is over.
    void Close();

    fplayer::character* m_pChoose01 = nullptr;
    fplayer::character* m_pChoose02 = nullptr;
    fplayer::character* m_pSet = nullptr;
    bool m_chosen = false;
    uint32_t m_openTime = 0;
    int m_rewardStoreId = -1;
    bool m_rewardShown = false;
    std::string m_rewardText;
    Model* m_pRewardModel = nullptr;
    eng::core::vector3d<float> m_pivot{0, 0, 0};
};
