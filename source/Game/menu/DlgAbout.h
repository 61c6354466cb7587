#pragma once
// The about screen: a slowly scrolling text about the game with the client version, and three
// language buttons. A finger on the text holds it; lifting it lets it run on.
#include "Game/menu/DlgBase.h"

#include <string>
#include <vector>

class DlgAbout : public DlgBase {
public:
    DlgAbout(BaseMenu* menu, const char* clipName, DlgBase* parent = nullptr);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override
    {
        return DlgBase::onDragged(path, ch, controller, cursor);
    }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor) override;
    void Release() override {}
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    void displayCallback(int, int, int, int, int, eng::video::SColor*) override {}

    // The about lines of the release region, one per line after eleven empty ones.
    static std::string BuildAboutText(const std::string& region);

    const std::string& GetAboutText() const { return m_aboutText; }
    bool IsAutoScroll() const { return m_bAutoScroll; }
    float GetStartY() const { return m_startY; }
    float GetTextHeight() const { return m_textHeight; }

    // The fraction of a pixel scrolling has not applied yet.
    static float s_errorY;

private:
    int LanguageOf(const fplayer::character* ch) const;

    fplayer::character* m_titleText = nullptr;
    fplayer::character* m_caption = nullptr;
    fplayer::character* m_text = nullptr;
    fplayer::character* m_scrollBtn = nullptr;
    fplayer::character* m_box = nullptr;
    fplayer::character* m_innerText = nullptr;
    std::string m_aboutText;
    bool m_bAutoScroll = true;
    float m_textHeight = 0;
    float m_startY = 0;
    float m_boxHeight = 0;
    std::vector<fplayer::character*> m_languages;
};
