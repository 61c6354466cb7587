#pragma once
// The world horn banner over the chat panel: the latest horn message on one line, rolling when
// it is wider than the banner, shown always, only outside matches or only in matches by its kind.
// Touches on it do nothing and make no sound.
#include "Game/menu/DlgBase.h"

#include <string>

class DlgWorldHorn : public DlgBase {
public:
    // Where the banner shows: always, only outside a match, only in a match.
    enum WH_TYPE { WH_ALWAYS = 0, WH_OUT_OF_MATCH = 1, WH_IN_MATCH = 2 };
    // The roll stays inside the layout's width less this margin.
    static constexpr float kRightMargin = 5.0f;

    DlgWorldHorn(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);

    bool Init() override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override
    {
        return onReleased(path, ch, controller, cursor);
    }
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}
    void PlayClickSfx(fplayer::character*, int, const RoradeVO::Cursor*) override {}
    void Update(int dt) override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void _InitText() override;

    // A new message replaces the shown one at once; an empty one hides the banner.
    void SetWorldHornMsg(const char* text, int type);
    // The kind's rule applied to the banner; the chat panel makes room again when it changed.
    void RefreshWorldHornState(bool adjustChat);
    bool IsShowWorldHorn();

    const std::string& GetMessage() const { return m_message; }
    int GetType() const { return m_type; }
    float GetTextX() const { return m_textX; }

    fplayer::character* m_pBanner = nullptr;
    fplayer::character* m_pBackground = nullptr;
    fplayer::character* m_pText = nullptr;
    fplayer::character* m_pMask = nullptr;
    float m_textX = 0;
    float m_textStartX = 0;
    float m_rightLimit = 0;
    float m_textWidth = 0;
    int m_rollHandle = 0;
    std::string m_message;
    int m_type = WH_ALWAYS;

private:
    // Whether the kind's rule shows the banner now.
    bool ShownByType() const;
    void ResetChatPlace();
};
