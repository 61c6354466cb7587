/*
 * Breaks one fish into pearls by stepping through four states. Show looks the fish up from
 * m_fishGuid, asks the server what it would give and starts in STATE_INFO; the confirm button
 * leads through AskToBreak and a message box to CallbackExchangeFish, which sends the request.
 * ShowResultInfo then starts the fade, UpdateState counts it down, and ShowResult writes the
 * outcome and moves on to STATE_DONE. The opener must write m_fishGuid before Show, since the
 * lookups and requests start from it.
 */
#include "Game/menu/gallery/DlgFishExchange.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/ScreenBoxes.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/strings/MenuText.h"
#include "Game/game/ModelPool.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kBreakOkText = 1898;
constexpr int kBreakDoneText = 1899;
constexpr int kBreakTooFewText = 1900;
constexpr int kBreakFishTitle = 1830;
constexpr int kBreakPearlTitle = 1831;
constexpr int kBreakAskText = 1827;
constexpr int kBreakFailedText = 1828;
constexpr int kBreakBonusText = 1832;
constexpr int kBreakPlainText = 1833;
constexpr int kBreakPearlsText = 1834;
constexpr int kBreakEnhancedText = 1943;
constexpr int kBreakGotTitle = 1945;
constexpr size_t kBreakTextBytes = 512;
// The failure line leaves the fish's name 63 bytes, cut on a character boundary.
constexpr size_t kBreakFailedBytes = 63;
// CallbackExchangeFish compares the message box's answer with this value, and a different answer
// leaves the fish alone.
constexpr int kBreakConfirmCode = 10;
constexpr const char* kBreakPearlIcon = "texture/2d/symbol/pearl.png";
// The 0x12 and 0x13 bytes enclose the image tag. The %d has to survive the first FillText in
// ShowResult, because the number is only put in by a second pass.
constexpr const char* kBreakPearlPiece = "\x12img src='texture/2d/symbol/pearl.png'/\x13X%d";

std::string BreakText(int id, std::initializer_list<TextValue> values)
{
    return FillText(MenuText(id), values, kBreakTextBytes);
}

std::string BonusNumber(uint32_t n)
{
    // The literal is split after the first escape because a hex escape takes in every hex digit
    // that follows, and the f of "font" is one.
    return "\x12" "font color='#00ff00'\x13" + std::to_string(n) + "\x12/font\x13";
}

} // namespace

DlgFishExchange::DlgFishExchange(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    m_initChildName = "btn";
}

bool DlgFishExchange::Init()
{
    DlgBase::Init();
    m_pTitle = FindUnder("txttitle");
    m_pFishTitle = FindUnder("bgitem01.txttitle");
    m_pFishName = FindUnder("bgitem01.txtname");
    m_pPearlTitle = FindUnder("bgitem02.txttitle");
    m_pPearlName = FindUnder("bgitem02.txtname");
    m_pBtnOkText = FindUnder("btnok.text");
    m_pBtnOk = FindUnder("btnok");
    m_pBtnClose = FindUnder("btnWindowClose");
    m_pFishDC = FindUnder("bgitem01.displaycallback");
    m_pPearlDC = FindUnder("bgitem02.displaycallback");
    m_pAnim = FindUnder("anim");
    m_pFishLight = FindUnder("bgitem01.animlight");
    m_pPearlLight = FindUnder("bgitem02.animlight");
    m_pFishBonus = FindUnder("bgitem01.animbonus");
    m_pPearlBonus = FindUnder("bgitem02.animbonus");
    // Frame 0 is the resting look; onPressed moves the two buttons to frame 1 and onReleased
    // brings them back.
    for (fplayer::character* clip : {m_pAnim, m_pFishLight, m_pPearlLight, m_pBtnOk, m_pBtnClose})
        StopClipOnFrame(clip, 0);
    SetClipVisible(m_pFishBonus, false);
    SetClipVisible(m_pPearlBonus, false);
    _InitText();
    Show(false);
    return true;
}

void DlgFishExchange::_InitText()
{
    SetText(m_pBtnOkText, MenuText(kBreakOkText));
    SetText(m_pFishTitle, MenuText(kBreakFishTitle));
    SetText(m_pPearlTitle, MenuText(kBreakPearlTitle));
    SetText(m_pFishName, "");
    SetText(m_pTitle, "");
    SetText(m_pPearlName, "");
}

void DlgFishExchange::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The numbers 0 and 1 come back as the id in displayCallback, which draws the fish for one and
    // the pearl for the other.
    AddDisplayCallback(callback, m_pFishDC, 0);
    AddDisplayCallback(callback, m_pPearlDC, 1);
}

void DlgFishExchange::StartWait(int code)
{
    if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
        interrupts->SetOverTimeUIWait(code, false);
}

void DlgFishExchange::Show(bool show)
{
    if (show) {
        m_bFailed = false;
        // A break whose screen was closed from elsewhere (an accepted invitation closes every
        // dialog) is not left sent: this opening asks again.
        m_bSent = false;
        m_state = STATE_INFO;
        // The ids are cleared before the lookup, so a fish that cannot be found leaves m_fishId at
        // 0, which ShowNormalInfo takes to mean no fish.
        m_fishId = 0;
        m_raceId = 0;
        m_fishName.clear();
        SetText(m_pFishName, "");
        auto* unit = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(m_fishGuid));
        if (unit) {
            // The requests name the fish by the low 32 bits of its unit id: 0x0000000500000007
            // becomes 7.
            m_fishId = uint32_t(m_fishGuid & 0xFFFFFFFFu);
            CharacterRace race;
            CTableCache<CharacterRace>* races = DatabaseMgr::GetTable<CharacterRace>();
            // Field 5 is the key into the race table. If the row is found its own id takes over;
            // if not, the raw value stays and the name remains empty.
            m_raceId = unit->GetUInt32Value(5);
            if (races && races->GetEntry(int(m_raceId), &race)) {
                m_raceId = race.id;
                CDbStringMgr<String_Creature>::GetUtf8String(int(race.nameId), m_fishName,
                                                             DatabaseMgr::m_curLang.load(), false);
                SetText(m_pFishName, m_fishName.c_str());
            }
        }
        // A fish that is not in the world has nothing to ask about.
        CGameSession* session = CGameSession::s_instance.get();
        if (unit && session) {
            // The reply comes later, so the ShowNormalInfo call below can only show amounts the
            // game already holds. Calling it again once the reply is stored brings the amounts up
            // to date.
            session->SendGetCharacterResolveResult({m_fishId});
            StartWait(228);
        }
        ShowNormalInfo();
        StopClipOnFrame(m_pAnim, 0);
        RoradeVO::GotoFrame(m_pFishLight, 0, true, -1);
        StopClipOnFrame(m_pPearlLight, 0);
        SetText(m_pBtnOkText, MenuText(kBreakOkText));
        SetClipVisible(m_pBtnOk, unit != nullptr);
        // An earlier fade leaves the name transparent, so its alpha goes back to full for the next
        // fish.
        SetClipMember(m_pFishName, "_alpha", 100);
    }
    DlgBase::Show(show);
}

void DlgFishExchange::ShowNormalInfo()
{
    // Both amounts start at 0, so the figures of the previous fish do not linger when there is no
    // game or no fish. CallbackExchangeFish later sends the m_pearls read here.
    m_pearls = 0;
    m_bonusPearls = 0;
    Game* game = Game::getInstance();
    if (game && m_fishId)
        game->GetPearlByFish(m_fishId, m_pearls, m_bonusPearls);
    SetText(m_pTitle, MenuText(kBreakAskText));
    if (!m_fishId) {
        SetText(m_pPearlName, "");
        return;
    }
    SetText(m_pPearlName, BreakText(kBreakPearlsText, {std::to_string(m_pearls)}).c_str());
}

void DlgFishExchange::ShowResultInfo()
{
    // The fade starts whole even when no frame ran since the screen was last shown.
    m_fadeTime = kFadeMs;
    m_state = STATE_FADING;
}

void DlgFishExchange::ShowResultFailed()
{
    sessionui::ShowNotice(FillText(MenuText(kBreakFailedText), {m_fishName}, kBreakFailedBytes));
    // With the confirm button gone, the close button is the way out of a failed break; the next
    // Show brings the confirm button back if the fish is still in the world.
    SetClipVisible(m_pBtnOk, false);
    m_bFailed = true;
    m_state = STATE_INFO;
}

bool DlgFishExchange::Ready() const
{
    return !EffectRunning();
}

bool DlgFishExchange::onPressed(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    if (!Ready())
        return false;
    // The press counts as handled but goes no further, so no button changes its look during the
    // fade.
    if (m_state == STATE_FADING)
        return true;
    if (ch && (ch == m_pBtnOk || ch == m_pBtnClose))
        StopClipOnFrame(const_cast<fplayer::character*>(ch), 1);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgFishExchange::onReleased(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (!Ready())
        return false;
    if (m_state == STATE_FADING)
        return true;
    if (ch && (ch == m_pBtnOk || ch == m_pBtnClose))
        StopClipOnFrame(const_cast<fplayer::character*>(ch), 0);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgFishExchange::onClicked(char* path, const fplayer::character* ch, int controller,
                                const RoradeVO::Cursor& cursor)
{
    // Clicks are refused while a reply is awaited, so a second request cannot be started from here
    // before the wait ends.
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    if ((waits && waits->IsWaiting()) || !Ready())
        return false;
    if (m_state == STATE_FADING) {
        // A click cuts the fade short: the time left becomes 0 and the next update carries it past
        // the end.
        m_fadeTime = 0;
        return true;
    }
    // Once a request has been sent the confirm button closes the dialog too, which is what it does
    // when STATE_DONE shows it again.
    if (ch && (ch == m_pBtnClose || (ch == m_pBtnOk && m_bSent))) {
        BackToLastDlg();
        m_bSent = false;
        return true;
    }
    if (ch && ch == m_pBtnOk) {
        const Aquarium* tank = Aquarium::s_instance.get();
        // The count must be at least 2, so that breaking one still leaves a fish. With a count of
        // 1, or without a tank, the player gets the notice and the button disappears.
        if (!tank || tank->GetFishNum(false) < 2) {
            sessionui::ShowNotice(MenuText(kBreakTooFewText));
            SetClipVisible(m_pBtnOk, false);
            return true;
        }
        AskToBreak();
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void DlgFishExchange::AskToBreak()
{
    bool enhanced = false;
    int level = 0;
    DlgCharacterStrengthen::getStrengthenLvl(m_fishId, enhanced, level);
    // Only an enhanced fish gets the text with its level; for the others the message box repeats
    // the question that already stands in the title.
    const std::string text =
        enhanced ? FillText(MenuText(kBreakEnhancedText), {level}, 256) : std::string(MenuText(kBreakAskText));
    sessionui::ShowOffer(text, new CallbackFuncMember<DlgFishExchange>(&DlgFishExchange::CallbackExchangeFish, this));
}

void DlgFishExchange::CallbackExchangeFish(void* code)
{
    if (!code || *static_cast<int*>(code) != kBreakConfirmCode)
        return;
    // Hiding the button keeps the same break from being confirmed again. It returns in STATE_DONE,
    // after the result has been written.
    SetClipVisible(m_pBtnOk, false);
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendGetCharacterDoResolve({m_fishId}, {m_pearls});
    StartWait(230);
    RoradeVO::GotoFrame(m_pAnim, 0, true, -1);
    m_bSent = true;
}

void DlgFishExchange::Update(int ms)
{
    UpdateState(ms);
    DlgBase::Update(ms);
}

void DlgFishExchange::UpdateState(int ms)
{
    switch (m_state) {
    // These values are written again on every update, which undoes what an earlier fade or result
    // left in the lights, titles, scale and colour. A change made to them elsewhere in this state
    // lasts only until the next update.
    case STATE_INFO:
        SetClipVisible(m_pFishBonus, false);
        SetClipVisible(m_pPearlBonus, false);
        SetClipVisible(m_pFishLight, true);
        SetClipVisible(m_pPearlLight, false);
        m_fadeColor = eng::video::SColor(0xFFFFFFFFu);
        m_fadeTime = kFadeMs;
        m_modelScale = 0.7f;
        m_iconInset = 0.4;
        SetText(m_pFishTitle, MenuText(kBreakFishTitle));
        SetText(m_pPearlTitle, MenuText(kBreakPearlTitle));
        break;
    case STATE_FADING: {
        m_fadeTime -= ms;
        // The fade runs a few milliseconds past zero before it ends; the fish stays out, not back
        // in white.
        const int v = std::max(0, int(255.0 * m_fadeTime / kFadeMs));
        // Halfway, with 1000 ms left, v is 127 and the scale about 0.35 instead of 0.7. From v =
        // 18 down the result is under 0.05 and becomes 0, so no tiny fish lingers.
        const float scale = float(v) / 255.0f * 0.7f;
        m_modelScale = scale < 0.05f ? 0.0f : scale;
        const uint32_t byte = uint32_t(v) & 0xFFu;
        // The same byte fills all four channels, so the fish darkens as it turns transparent: v =
        // 127 gives 0x7F7F7F7F.
        m_fadeColor = eng::video::SColor(byte << 24 | byte << 16 | byte << 8 | byte);
        SetClipMember(m_pFishName, "_alpha", float(m_fadeTime * 100 / kFadeMs));
        SetText(m_pFishTitle, "");
        SetText(m_pPearlTitle, "");
        // The end lies just below zero. With a fade of 2000 ms the test first holds at -8, as 255
        // * -8 is -2040 while 255 * -7 is only -1785.
        if (255 * m_fadeTime <= -kFadeMs)
            m_state = STATE_RESULT;
        break;
    }
    case STATE_RESULT:
        ShowResult();
        break;
    case STATE_DONE:
        SetClipVisible(m_pBtnOk, true);
        break;
    default:
        break;
    }
}

// Runs once per break, on the update after the fade ends, because it sets STATE_DONE itself.
// Moving that assignment out would restart the light and bonus animations on every update.
void DlgFishExchange::ShowResult()
{
    Game* game = Game::getInstance();
    uint32_t result = 0;
    if (game) {
        const auto it = game->m_mapExchangeInfo.find(m_fishId);
        if (it != game->m_mapExchangeInfo.end())
            result = it->second.result1;
    }
    const std::string piece = kBreakPearlPiece;
    // The bonus line needs a result equal to the higher amount and a real difference between the
    // two amounts; when they are equal the plain line is used.
    if (result == m_bonusPearls && result != m_pearls) {
        // The line is filled twice: first three icon pieces go in, each bringing its own %d, then
        // the numbers. With 10 pearls and a bonus total of 15 they are 10, 5 and 15.
        const std::string form = BreakText(kBreakBonusText, {piece, piece, piece});
        SetText(m_pTitle, FillText(form.c_str(), {m_pearls, m_bonusPearls - m_pearls, m_bonusPearls},
                                   kBreakTextBytes)
                              .c_str());
        SetText(m_pPearlName, BreakText(kBreakPearlsText, {BonusNumber(m_bonusPearls)}).c_str());
        SetClipVisible(m_pPearlBonus, true);
        RoradeVO::GotoFrame(m_pPearlBonus, 0, true, 13);
        // The language number is used directly as the frame, so the frames of bgbonus must follow
        // the order of the languages.
        StopClipOnFrame(m_pPearlBonus ? RoradeVO::Find("bgbonus", m_pPearlBonus) : nullptr,
                        CStringManager::m_nLanguage);
    } else {
        const std::string form = BreakText(kBreakPlainText, {piece});
        SetText(m_pTitle, FillText(form.c_str(), {m_pearls}, kBreakTextBytes).c_str());
    }
    StopClipOnFrame(m_pAnim, 0);
    SetClipVisible(m_pFishLight, false);
    SetClipVisible(m_pPearlLight, true);
    RoradeVO::GotoFrame(m_pPearlLight, 0, true, -1);
    // The smaller inset enlarges the pearl: in a box 100 wide it grows from 20 to 28.
    m_iconInset = 0.36;
    SetText(m_pBtnOkText, MenuText(kBreakDoneText));
    m_state = STATE_DONE;
    CGameSession* session = CGameSession::s_instance.get();
    // The removal is limited to a fish whose unit id is the session's m_characterGuid; breaking
    // another fish leaves the tank's record untouched.
    if (Aquarium* tank = Aquarium::s_instance.get(); tank && session && m_fishGuid == session->m_characterGuid)
        tank->_RemoveRecentFish(m_fishGuid);
    SetText(m_pFishTitle, "");
    SetText(m_pPearlTitle, MenuText(kBreakGotTitle));
}

void DlgFishExchange::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    if (id == 0) {
        ModelPool* pool = ModelPool::s_instance.get();
        if (pool && pool->GetModel(m_fishModel.m_render.m_key)) {
            eng::core::rect<int> rect(x, y, x + w, y + h);
            m_fishModel.m_render.Render(rect, nullptr);
        }
        // The setup follows the draw, so the scale and colour from UpdateState show at the next
        // callback at the earliest. The pool check above skips drawing until the model is there.
        m_fishModel.m_render.InitCharacterAndAvatarModel(0, int(m_raceId));
        m_fishModel.m_render.InitRenderInfo({0, -1.5707964f, 0}, false, m_modelScale, {0, 2.4f, 4.0f}, {0, 0, 0},
                                            m_fadeColor);
        return;
    }
    if (id != 1)
        return;
    // m_iconInset is the share cut off on each side, which keeps the icon centred whatever the
    // size of the box.
    const int left = int(x + w * m_iconInset), top = int(y + h * m_iconInset);
    const int right = int(x + w * (1 - m_iconInset)), bottom = int(y + h * (1 - m_iconInset));
    DrawImage(kBreakPearlIcon, left, top, right - left, bottom - top, nullptr);
}
