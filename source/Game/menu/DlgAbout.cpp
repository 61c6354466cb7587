/*
 * Builds the about text from numbered string resources, scrolls it upwards in a loop and passes
 * taps on the language buttons on to DlgLanguage. Init finds the clips and sets up the scroll
 * before it calls _InitText, which needs both; _InitText runs again at each opening. Update moves
 * the text only while m_bAutoScroll is set, and the touch handlers switch that flag. While
 * EffectRunning holds, those handlers refuse touches.
 */
#include "Game/menu/DlgAbout.h"

#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLanguage.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ScrollBase.h"
#include "Game/menu/SettingControls.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

float DlgAbout::s_errorY = 0;

namespace {

constexpr int kFirstLine = 8193;
constexpr int kLastLine = 8215;
constexpr int kVersionLine = 8198;
constexpr int kTitle = 2015;
constexpr int kFirstLanguageText = 73;
constexpr int kLanguageButtons = 3;
// Pixels a millisecond: 15 a second.
constexpr float kScrollSpeed = 0.015f;
constexpr char kColourMark = 0x16;
constexpr char kColourEnd = 0x0E;
// The colour of marked lines, by its bytes in memory order 153, 51, 0, 255.
const eng::video::SColor kMarkedColour(153, 51, 0, 255);

// "tw" shows its own lines 8208 to 8215 in place of 8200 to 8207.
bool LineOfRegion(int id, bool tw)
{
    // Both regions get 8193 to 8199; after that "tw" goes on with 8208 to 8215 and the others with
    // 8200 to 8207, so each ends up with fifteen ids.
    if (!tw && id >= 8208 && id <= 8215)
        return false;
    if (tw && id >= 8200 && id <= 8207)
        return false;
    return true;
}

std::string AboutLine(int id, const char* text)
{
    // This test comes first, so the version line is filled in but never looked at for a colour
    // mark.
    if (id == kVersionLine)
        return FillText(text, {Game::GetVersion()}, 256);
    if (text[0] != kColourMark)
        return text;
    // The leading mark and, if present, the closing one are control bytes and must be cut off
    // before the rest is wrapped in colour markup.
    std::string body(text + 1);
    if (!body.empty() && body.back() == kColourEnd)
        body.pop_back();
    kqv::string_t<128> marked;
    GetHtmlString(body.c_str(), marked, false, kMarkedColour);
    return marked.c_str();
}

} // namespace

DlgAbout::DlgAbout(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

std::string DlgAbout::BuildAboutText(const std::string& region)
{
    std::string about(11, '\n');
    const bool tw = region == "tw";
    for (int id = kFirstLine; id <= kLastLine; ++id) {
        if (!LineOfRegion(id, tw))
            continue;
        const char* text = CStringManager::GetString(id);
        // A missing string or the word "skip" drops the line altogether, while an empty string
        // still adds its newline and so makes a blank line.
        if (!text || std::strcmp(text, "skip") == 0)
            continue;
        if (text[0])
            about += AboutLine(id, text);
        about += '\n';
    }
    return about;
}

bool DlgAbout::Init()
{
    DlgBase::Init();
    m_titleText = FindUnder("txtabout");
    m_caption = FindUnder("bgback.txtopenroom");
    m_text = FindUnder("txtaboutinfo");
    m_scrollBtn = FindUnder("btnScroll");
    m_box = FindUnder("bgbox");
    m_innerText = m_text ? FindUnder("txtaboutinfo", m_text) : nullptr;
    settings::ShowFrame(m_innerText, 0);
    m_languages.clear();
    // The search stops at the first number without a clip, so the buttons must be numbered without
    // gaps. btn01 to btn03 are kept, and btn04 onwards are hidden.
    for (int n = 1;; ++n) {
        fplayer::character* button = FindUnder(NumberedName("btn%02d", n).c_str());
        if (!button)
            break;
        if (n <= kLanguageButtons) {
            settings::ShowFrame(button, 0);
            m_languages.push_back(button);
        } else {
            SetClipVisible(button, false);
        }
    }
    // The top of the box is where the text starts and where it returns after each round.
    m_startY = GetClipMember(m_box, "_y");
    SetClipMember(m_text, "_y", m_startY);
    if (m_box) {
        fplayer::rect r;
        m_box->get_bound(&r);
        // The bounds are in the clip's own space, so the parent's matrix brings them to world
        // space; dividing by 20 turns twips into pixels.
        if (fplayer::character* parent = m_box->get_parent())
            parent->get_world_matrix().transform(&r);
        m_boxHeight = (r.m_y_max - r.m_y_min) / 20.0f;
    }
    ScrollBase::ScrollParams params;
    params.group = m_text;
    params.mask = m_box;
    params.dragArea = m_scrollBtn;
    auto* scroll = new ScrollBase();
    scroll->Init(params, m_pMenu);
    SetScroll(scroll);
    _InitText();
    RegisterChNewPos(FindUnder("bgback"), ADJUST_TOP_LEFT);
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgAbout::_InitText()
{
    m_title = CStringManager::GetString(kTitle);
    DlgBase::_InitText();
    settings::SetStringText(m_pMenu, m_titleText, 69);
    m_aboutText = BuildAboutText(_app_release_region);
    if (m_pMenu && m_innerText)
        m_pMenu->SetSWFText(m_innerText, m_aboutText.c_str(), eng::video::SColor(0));
    // The height can only be read once the new text is in the clip; both the scroll range and the
    // wrap in Update depend on it.
    m_textHeight = GetClipMember(m_innerText, "textHeight");
    if (m_pScroll) {
        m_pScroll->SetTotalHeight(m_textHeight);
        m_pScroll->Reset();
    }
    settings::SetStringText(m_pMenu, m_caption, 84);
    for (size_t i = 0; i < m_languages.size(); ++i)
        settings::SetStringText(m_pMenu, FindUnder("txtlanguage", m_languages[i]), kFirstLanguageText + int(i));
}

void DlgAbout::Show(bool show)
{
    if (show)
        _InitText();
    SetClipMember(m_text, "_y", m_startY);
    DlgBase::Show(show);
}

void DlgAbout::Update(int ms)
{
    DlgBase::Update(ms);
    if (!m_bAutoScroll || !m_text)
        return;
    // The clip is set to whole pixels, so the rest is carried over. At 16 ms a frame moves 0.24
    // pixels: from 0 the sums are -0.24, -0.48 and -0.72, and the third rounds to -1 and leaves
    // 0.28. Without the carry such small steps would round away and the text would stand still.
    float y = GetClipMember(m_text, "_y") - ms * kScrollSpeed + s_errorY;
    // Once the text's lower end has reached the start line the text goes back to the start, where
    // the empty lines at its head come first again.
    if (y + m_textHeight <= m_startY)
        y = m_startY;
    const float shown = std::round(y);
    SetClipMember(m_text, "_y", shown);
    s_errorY = y - shown;
}

int DlgAbout::LanguageOf(const fplayer::character* ch) const
{
    // A null clip gives -1 and so never matches a button.
    for (size_t i = 0; ch && i < m_languages.size(); ++i)
        if (m_languages[i] == ch)
            return int(i);
    return -1;
}

bool DlgAbout::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_scrollBtn)
        m_bAutoScroll = false;
    else if (const int i = LanguageOf(ch); i >= 0)
        settings::ShowFrame(m_languages[size_t(i)], 1);
    return true;
}

bool DlgAbout::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_scrollBtn)
        m_bAutoScroll = true;
    else if (const int i = LanguageOf(ch); i >= 0)
        settings::ShowFrame(m_languages[size_t(i)], 0);
    return true;
}

bool DlgAbout::onButtonReleasedOutside(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    // A finger that slides off the text before lifting must also restart the scrolling that
    // onPressed stopped.
    if (ch && ch == m_scrollBtn)
        m_bAutoScroll = true;
    return true;
}

bool DlgAbout::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_scrollBtn)
        m_bAutoScroll = true;
    else if (const int i = LanguageOf(ch); i >= 0)
        DlgLanguage::ChangeGameLanguage(this, i);
    return true;
}
