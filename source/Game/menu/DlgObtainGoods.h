#pragma once
// The pop-up of goods just obtained, in three forms: a lottery prize (with a camera button to
// share it), a trophy gained or lost, and the items of a newcomer package one after another,
// each with a counting number, a swap of name and preview halfway through the number's
// animation and a flash at its end. OK hides it and runs the opener's callback. Game thread only.
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"
#include "Game/menu/TrophyDisplay.h"

#include <string>
#include <vector>

class CallbackFuncBase;
struct Store;

class DlgObtainGoods : public DlgBase {
public:
    // The flash lasts this long and peaks at kFlashPeak halfway.
    static constexpr unsigned kFlashMs = 500;
    static constexpr float kFlashPeak = 0.8f;
    // The number animation's frame at which the new item replaces the old one.
    static constexpr int kSwapFrame = 11;

    DlgObtainGoods(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);
    ~DlgObtainGoods() override;

    bool Init() override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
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
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void _InitText() override;

    // A lottery prize; nothing for a null row. The pop-up owns onOk.
    void ShowObtainStore(Store* store, const char* title, const char* info, CallbackFuncBase* onOk,
                         const char* okText);
    // An honour that went up or down to `honour`.
    void ShowObtainTrophy(bool up, int honour);
    // Item `ordinal` (from 1) of a newcomer package; checkNext on the last one offers the next
    // package when it hides. The pop-up owns onOk.
    void ShowObtainNewbieReward(int id, int type, const char* title, bool checkNext, int ordinal,
                                CallbackFuncBase* onOk, int count, int extra, const char* okText);

    void SetAvatarModel(const std::string& unused, const Store* store, float unusedScale);
    void SetObtainItemModel(int id, int isItem);
    void SetModelBasedOnIcon(const char* path);
    void DeleteModel();

    // What the pop-up shows now (read by the screens' tests and the drawing).
    float FlashValue() const { return m_flash; }
    bool IsFlashing() const { return m_flashing; }
    bool IsTrophyMode() const { return m_trophyMode; }
    bool IsNewbieMode() const { return m_newbieMode; }
    int TrophyHonour() const { return m_trophyHonour; }
    bool TrophyUp() const { return m_trophyUp; }
    const std::string& NextText() const { return m_nextText; }
    const std::string& CurrentText() const { return m_curText; }
    const std::string& OldNumberPath() const { return m_oldNumber; }
    const std::string& NewNumberPath() const { return m_newNumber; }
    // Deletes the OK callback unrun when it belongs to that object (which is going away).
    void DropCallBackOf(const void* owner);
    const CallbackFuncBase* GetOkCallback() const { return m_onOk; }
    const std::vector<ModelInfo>& Previews() const { return m_previews; }
    // The preview drawn in newcomer mode; -1 for none.
    int CurrentPreview() const { return m_curPreview; }

private:
    fplayer::character* Clip(const char* name) const;
    void SetTextOf(const char* name, const std::string& text);
    void SetVisibleOf(const char* name, bool visible);
    void SetShareVisible(bool visible);
    void SetOkCallback(CallbackFuncBase* callback);
    void StartFlash(bool on);
    void UpdateFlash(int ms);
    void UpdateNewbieNumAnim();
    void ShowNumbers(int ordinal);
    void DrawPreview(int x, int y, int w, int h, eng::video::SColor* colour);
    void DrawNumber(const std::string& path, int x, int y, int w, int h, eng::video::SColor* colour);

    std::vector<ModelInfo> m_previews;
    int m_curPreview = -1;
    bool m_newbieMode = false;
    bool m_checkNext = true;
    CallbackFuncBase* m_onOk = nullptr;
    std::string m_nextText;
    std::string m_curText;
    std::string m_oldNumber;
    std::string m_newNumber;
    _st_model_info m_trophy;
    bool m_trophyMode = false;
    bool m_trophyUp = false;
    int m_trophyHonour = 0;
    float m_flash = 0;
    bool m_flashing = false;
    unsigned m_flashTime = 0;
};
