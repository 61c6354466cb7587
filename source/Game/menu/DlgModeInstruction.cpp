// The how-to-play card of a mode and its per-user "read" entries in the settings.
#include "Game/menu/DlgModeInstruction.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "base/proto/UserId.h"

#include <cstdlib>
#include <cstring>

namespace {

// The key suffixes of the six card kinds.
const char* const modeInstrucName[DlgModeInstruction::kKinds] = {
    "_catch_ghost_instruc", "_steal_egg_instruc", "_eat_fish_instruc",
    "_team_eat_instruc",    "_team_gold_instruc", "_collect_gold_instruc"};

// Title and tip texts by kind.
constexpr int kTitleTexts[DlgModeInstruction::kKinds] = {837, 833, 827, 849, 845, 841};
// Indexed like the titles and key suffixes by the value of KindOfMode, so the three tables must
// keep the same order.
constexpr int kTipTexts[DlgModeInstruction::kKinds] = {840, 836, 832, 850, 848, 844};

constexpr int kTextOk = 57;

// Returns a copy, so the text does not depend on the session afterwards. Without a session it is
// empty and the key is the card's suffix alone.
std::string CurrentUserText()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId.c_str() : "";
}

} // namespace

DlgModeInstruction::DlgModeInstruction(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
    m_initChildName = "btn";
}

// Gives an index that fits every table by kind, whatever the mode, because unlisted modes fall to
// 0. Modes 2 and 24 share kind 2, so reading the card for one marks it as read for the other.
int DlgModeInstruction::KindOfMode(int mode)
{
    switch (mode) {
    case 2:
    case 24: return 2;
    case 3: return 3;
    case 5: return 5;
    case 6: return 4;
    case 7: return 1;
    default: return 0;
    }
}

// The user's id followed by the suffix of the kind: mode 6 is kind 4 and ends in
// "_team_gold_instruc".
std::string DlgModeInstruction::ConfigKey(int mode)
{
    return CurrentUserText() + modeInstrucName[KindOfMode(mode)];
}

// Narrower than KindOfMode: modes 2 and 7 have a kind of their own there but ask for no card here.
bool DlgModeInstruction::NeedShowInstruc(int mode)
{
    return mode == 3 || mode == 4 || mode == 5 || mode == 6 || mode == 24;
}

bool DlgModeInstruction::IsThisModeInstructionSaved(int mode)
{
    const std::string key = ConfigKey(mode);
    // GetLocalConfig is not told the size, so a stored value must fit in 15 characters and the
    // terminator. The integers written by SaveModeInstructionConfig take 11 at most.
    char value[16] = "";
    if (!LGM::GetLocalConfig(key.c_str(), value)) {
        // Creates the missing entry in the settings without calling _SaveLocalConfig; the file is
        // written when SaveModeInstructionConfig runs.
        LGM::SetLocalConfig(key.c_str(), "0");
        return false;
    }
    // A text that is not a number reads as 0: not read.
    return std::atoi(value) != 0;
}

void DlgModeInstruction::SaveModeInstructionConfig(int value, int mode)
{
    // The entry has to be set before the save, or the file would be written without it.
    LGM::SetLocalConfig(ConfigKey(mode).c_str(), std::to_string(value).c_str());
    LGM::_SaveLocalConfig();
}

bool DlgModeInstruction::Init()
{
    // Finds the clips, fills their texts and leaves the card hidden until ShowModeInstruction. The
    // groups' children are looked up under their own root, because names such as "text01" occur in
    // several groups.
    DlgBase::Init();
    m_pBtn = FindUnder("btn");
    ScaleSwfAndSetPos(m_pBtn, true, true);
    fplayer::character* background = FindUnder("background");
    ScaleSwfAndSetPos(background, true, true);
    if (background)
        RegisterChNewPos(background, ADJUST_CENTER);
    m_pTitle = FindUnder("txttitile");
    m_pTip = FindUnder("txttip");
    m_pOk = FindUnder("btn01");
    m_pOkAnim = FindUnder("anim", m_pOk);
    StopClipOnFrame(m_pOkAnim, 0);
    m_pOkText = FindUnder("txt", m_pOk);
    m_ghost.root = FindUnder("modeghost");
    // Clip names count from 01 while the arrays count from 0, so text[0] is "text01".
    for (int i = 0; i < 4; ++i)
        m_ghost.text[i] = FindUnder(NumberedName("text%02d", i + 1).c_str(), m_ghost.root);
    m_eggs.root = FindUnder("modeegg");
    for (int i = 0; i < 2; ++i) {
        m_eggs.text[i] = FindUnder(NumberedName("text%02d", i + 1).c_str(), m_eggs.root);
        m_eggs.score[i] = FindUnder(NumberedName("txtscore%02d", i + 1).c_str(), m_eggs.root);
    }
    m_eatFish.root = FindUnder("modeeatfish");
    for (int i = 0; i < 4; ++i)
        m_eatFish.text[i] = FindUnder(NumberedName("text%02d", i + 1).c_str(), m_eatFish.root);
    for (int i = 0; i < 3; ++i)
        m_eatFish.eat[i] = FindUnder(NumberedName("txteat%02d", i + 1).c_str(), m_eatFish.root);
    // Both gold cards have the same shape, so one loop fills them and the address of the card
    // decides which root name is looked up.
    for (TwoTextCard* card : {&m_teamGold, &m_gold}) {
        card->root = FindUnder(card == &m_teamGold ? "modeteamgold" : "modegold");
        for (int i = 0; i < 2; ++i)
            card->text[i] = FindUnder(NumberedName("text%02d", i + 1).c_str(), card->root);
    }
    // Has to come after the lookups above, since it writes into the clips they found.
    _InitText();
    for (fplayer::character* group : {m_ghost.root, m_eggs.root, m_eatFish.root})
        if (group)
            RegisterChNewPos(group, ADJUST_CENTER);
    Show(false);
    return true;
}

void DlgModeInstruction::_InitText()
{
    // Run by Init and again by every Show, so the texts are fetched anew each time the card
    // appears.
    SetText(m_pOkText, MenuText(kTextOk));
    for (int i = 0; i < 3; ++i)
        SetText(m_ghost.text[i], MenuText(838));
    SetText(m_ghost.text[3], MenuText(839));
    SetText(m_eggs.text[0], MenuText(834));
    SetText(m_eggs.text[1], MenuText(835));
    SetText(m_eggs.score[0], "2");
    SetText(m_eggs.score[1], "0");
    SetText(m_eatFish.text[0], MenuText(828));
    SetText(m_eatFish.text[1], MenuText(829));
    SetText(m_eatFish.text[2], MenuText(830));
    // The eat-fish group has four text fields but words for three, so the last is blanked.
    SetText(m_eatFish.text[3], "");
    for (fplayer::character* eat : m_eatFish.eat)
        SetText(eat, MenuText(831));
    SetText(m_teamGold.text[0], MenuText(846));
    SetText(m_teamGold.text[1], MenuText(847));
    SetText(m_gold.text[0], MenuText(842));
    SetText(m_gold.text[1], MenuText(843));
}

void DlgModeInstruction::InitTitleText(int kind)
{
    // Guards the two tables: KindOfMode stays within them, but this method also accepts a kind
    // from elsewhere.
    const bool known = kind >= 0 && kind < kKinds;
    SetText(m_pTitle, known ? MenuText(kTitleTexts[kind]) : "");
    SetText(m_pTip, known ? MenuText(kTipTexts[kind]) : "");
}

void DlgModeInstruction::ShowModeInstruction(int mode)
{
    // The kind is 0 to 5, so one group is shown and the other four are hidden, which clears away
    // the card of an earlier mode. The texts and groups are set before Show.
    const int kind = KindOfMode(mode);
    InitTitleText(kind);
    // Modes 2 and 24 (kind 2) share the eat-fish group with the team eat-fish card (kind 3).
    SetClipVisible(m_ghost.root, kind == 0);
    SetClipVisible(m_eggs.root, kind == 1);
    SetClipVisible(m_eatFish.root, kind == 2 || kind == 3);
    SetClipVisible(m_teamGold.root, kind == 4);
    SetClipVisible(m_gold.root, kind == 5);
    Show(true);
}

void DlgModeInstruction::Show(bool show)
{
    // Refills the texts before the base class changes the visibility, so the card does not appear
    // with old ones.
    _InitText();
    DlgBase::Show(show);
}

bool DlgModeInstruction::onPressed(char* path, const fplayer::character* ch, int controller,
                                   const RoradeVO::Cursor& cursor)
{
    // Touches are refused while an effect runs; otherwise the base class gets the event too and
    // the method reports it as handled.
    if (EffectRunning())
        return false;
    if (ch && ch == m_pOk)
        SetClipFrame(m_pOkAnim, 1);
    DlgBase::onPressed(path, ch, controller, cursor);
    return true;
}

bool DlgModeInstruction::onReleased(char* path, const fplayer::character* ch, int controller,
                                    const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // Also reached through onButtonReleasedOutside, so the button goes back to its resting frame
    // when the finger slides off before lifting.
    if (ch && ch == m_pOk)
        SetClipFrame(m_pOkAnim, 0);
    DlgBase::onReleased(path, ch, controller, cursor);
    return true;
}

bool DlgModeInstruction::onDragged(char* path, const fplayer::character* ch, int controller,
                                   const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    return DlgBase::onDragged(path, ch, controller, cursor);
}

bool DlgModeInstruction::onClicked(char* path, const fplayer::character* ch, int controller,
                                   const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_pOk) {
        Game* game = Game::getInstance();
        // Marks the card as read for the mode the game holds now; without a game, mode 0 falls to
        // kind 0.
        SaveModeInstructionConfig(1, game ? game->GetGameModeID() : 0);
        // The entry is saved and the card hidden before the mode-choice screen starts entering the
        // mode.
        Show(false);
        LGM* lgm = LGM::s_instance.get();
        if (auto* modes = lgm ? dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE)) : nullptr)
            modes->StartEnterMode();
    }
    DlgBase::onClicked(path, ch, controller, cursor);
    return true;
}

void DlgModeInstruction::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // Registers the background mask alone, so displayCallback can draw it without looking at its
    // arguments.
    RegisterBgMask(callback, 0, nullptr, nullptr);
}

void DlgModeInstruction::displayCallback(int, int, int, int, int, eng::video::SColor*)
{
    ShowBgMask();
}
