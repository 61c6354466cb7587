// The chat panel's place on the screen: anchors, the placement above the keyboard (and below
// the world horn banner), the keyboard and emoticon switch, the shortened 3D viewport while the
// panel shows, and the horn banner's roll.
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgWorldHorn.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/GetHtmlString.h"
#include "Game/menu/HyperlinkImpl.h"
#include "Game/menu/MenuCGM.h"
#include "base/utils/kqvString.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>

namespace {

// Places the chat panel's clips from three inputs: the screen size, the keyboard height and the
// horn banner's offset. RegisterLayout has to run first, because it records the unshifted
// positions that OnKeyboardHeightChange adds its offsets to. OnResize and ResetChatControlDlgPos
// both end in OnKeyboardHeightChange, which also stores m_panelHeight, the amount the show effect
// takes off the 3D viewport. The horn banner has its own path: RedrawHornBanner measures the text
// and starts a roll if it is too wide, and _UpdateAD then moves the clip along that roll.
struct ChatAnchor {
    const char* path;
    const char* parent;
    _ADJUST_CH_POS mode;
};

const ChatAnchor kChatAnchors[] = {
    {"channel", nullptr, ADJUST_LEFT},       {"bgquickmsggroup", nullptr, ADJUST_TOP_RIGHT},
    {"btnClose", nullptr, ADJUST_TOP_RIGHT}, {"bghorn", nullptr, ADJUST_TOP_LEFT},
    {"txtchat", nullptr, ADJUST_LEFT},       {"displaycallback", nullptr, ADJUST_LEFT},
    {"txtchat01", "bgchat", ADJUST_RIGHT},   {"background", nullptr, ADJUST_TOP_LEFT},
    {"mask", nullptr, ADJUST_TOP_LEFT},      {"btnScroll", nullptr, ADJUST_TOP_LEFT},
    {"group", "panelCh", ADJUST_TOP_LEFT},   {"toprightgroup", nullptr, ADJUST_TOP_RIGHT},
    {"btnchatto", nullptr, ADJUST_LEFT},     {"btnmyfriend", nullptr, ADJUST_LEFT},
    {"input_text", nullptr, ADJUST_LEFT},    {"btnSend", nullptr, ADJUST_RIGHT},
    {"mask", "bginputlist", ADJUST_LEFT},    {"txtinput", nullptr, ADJUST_LEFT},
    {"btnswitching", "bginputlist", ADJUST_LEFT}, {"btninput", "bginputlist", ADJUST_LEFT},
    {"btndelete", nullptr, ADJUST_BOTTOM_RIGHT}, {"btndone", nullptr, ADJUST_BOTTOM_RIGHT},
    {"bgboard", "bg_expression", ADJUST_BOTTOM_LEFT}, {"bgexpctrl", nullptr, ADJUST_BOTTOM_LEFT},
    {"bgexplist", nullptr, ADJUST_BOTTOM}, {"background02", nullptr, ADJUST_LEFT},
};

const char* const kChatFittedWidths[] = {"input_text", "background", "mask", "bginputlist.mask", "btninput", "mask_horn",
                                     "textAD", "bghorn.bg", "bgboard"};

// A parent that is not found gives null rather than a search from the root. Otherwise the "mask"
// meant for "bginputlist" could resolve to the panel's own "mask", which has a different anchor.
fplayer::character* ChatLayoutClip(fplayer::character* root, const char* parent, const char* path)
{
    if (!root)
        return nullptr;
    fplayer::character* from = parent ? RoradeVO::Find(parent, root) : root;
    return from ? RoradeVO::Find(path, from) : nullptr;
}

float ChatClipHeight(fplayer::character* clip)
{
    // SWF sizes are in twips, 20 to a pixel, so 800 gives 40. A missing clip counts as height 0.
    return clip ? clip->get_height() / 20 : 0;
}

bool ChatWorldHornShown()
{
    CGM* cgm = CGM::s_instance.get();
    auto* horn = cgm ? dynamic_cast<DlgWorldHorn*>(cgm->GetDlg(CGM::DLG_WORLD_HORN)) : nullptr;
    return horn && horn->IsShowWorldHorn();
}

DlgChatText* LayoutChatBar()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)) : nullptr;
}

// The top edge stays at 0, so a smaller height takes rows off the bottom of the 3D view.
void ChatSetViewPort(int height)
{
    Game* game = Game::getInstance();
    if (SceneMgr* scene = game ? game->GetSceneMgr() : nullptr)
        scene->SetViewPort(eng::core::rect<int>(0, 0, SCREEN_WIDTH, height));
}

} // namespace

void DlgChatControl::FitWidths()
{
    for (const char* path : kChatFittedWidths)
        if (fplayer::character* clip = ChatLayoutClip(m_pDlgChr, nullptr, path))
            _AdjustCharacterWidthToFitScreen(clip);
}

void DlgChatControl::RegisterLayout()
{
    fplayer::character* root = m_pDlgChr;
    if (!root)
        return;
    for (const ChatAnchor& a : kChatAnchors)
        if (fplayer::character* clip = ChatLayoutClip(root, a.parent, a.path))
            RegisterChNewPos(clip, a.mode);
    FitWidths();
    if (fplayer::character* bg02 = RoradeVO::Find("background02", root)) {
        _AdjustCharacterWidthToFitScreen(bg02);
        m_background02X = (float)GetCharacterWorldPosX(bg02);
    }
    m_hornStartX = GetClipMember(m_pTextAD, "_x");
    fplayer::character* maskHorn = RoradeVO::Find("mask_horn", root);
    fplayer::character* topRight = RoradeVO::Find("toprightgroup", root);
    // The right limit of the horn text: the mask's right edge less the width of the top right
    // group. A mask at 100 that is 600 wide, with a group 80 wide, gives 620.
    m_hornRightX = GetClipMember(maskHorn, "_x") + (maskHorn ? maskHorn->get_width() / 20 : 0) -
                   (topRight ? topRight->get_width() / 20 : 0);
    if (fplayer::character* name = RoradeVO::Find("txthornname", root)) {
        RoradeVO::SetText(name, "", false);
        m_hornNameX = GetClipMember(name, "_x");
    }
    m_hornMaskWidth = GetClipMember(maskHorn, "_width");
    // These baselines stay untouched afterwards. Offsets are added to them and not to a clip's
    // current place, so repeated layouts do not drift.
    m_rootY = GetClipMember(root, "_y");
    m_emoticonPanelY = GetClipMember(m_pEmoticonPanel, "_y");
}

void DlgChatControl::OnResize()
{
    if (SCREEN_WIDTH == 320)
        return;
    FitWidths();
    // A resize lays the panel out as if the keyboard were gone, which also resets m_panelHeight to
    // 0.
    OnKeyboardHeightChange(0);
}

void DlgChatControl::OnKeyboardHeightChange(int height)
{
    const int h = std::max(0, height);
    // Stored without the horn offset, because ResetChatControlDlgPos passes this value back in and
    // the offset would otherwise be counted twice.
    m_panelHeight = h;
    float e = (float)h;
    float rootY = m_rootY;
    float panelY = m_emoticonPanelY;
    if (ChatWorldHornShown()) {
        // The offset is in SWF units while e is in screen pixels, hence the scaling. The root
        // moves down by the offset and the input list's y shrinks by the same amount, so the input
        // line keeps its place on the screen.
        e += m_worldHornOffset * scaling_Y_swf;
        rootY += m_worldHornOffset;
        if (m_bKeyboardOffered)
            panelY -= m_worldHornOffset;
    }
    SetClipMember(m_pDlgChr, "_y", rootY);
    SetClipMember(m_pEmoticonPanel, "_y", panelY);
    const float f = ChatClipHeight(m_pInputList);
    const float scale = scaling_Y_swf > 0 ? scaling_Y_swf : 1;
    // Height left for the lines, in SWF units. With a screen of 960, a keyboard of 400, a scale of
    // 2, an input list of 40 and no horn, it is 560 / 2 - 40 - 10 = 230, and the background
    // becomes 20 + 230 = 250.
    const float g = (SCREEN_HEIGHT - e) / scale - f - 10;
    SetClipMember(m_pBackground, "_height", f * 0.5f + g);
    // Half the horn group's height, rounded to the nearest unit, comes off the list, its mask and
    // the scroll bar alike so that the three stay equal.
    const int b = m_pHornGroup ? int(ChatClipHeight(m_pHornGroup) * 0.5f + 0.5f) : 0;
    SetClipMember(m_pListMask, "_height", (float)int(g - b));
    SetClipMember(m_pBtnScroll, "_height", (float)int(g - b));
    m_inputLineTop = SCREEN_HEIGHT - e - 1;
    // Has to be set before SetChatChannel runs below, so that an open channel list is not handled
    // with the old bottom edge.
    m_channelListBottomY = m_inputLineTop;
    if (m_pChannelClip && m_pChannelClip->m_visible)
        SetChatChannel();
    const float v = m_inputLineTop / scale - res_2_fullscreenres_offset_Y_swf - f;
    SetClipMember(m_pInputList, "_y", v);
    SetClipMember(m_pBgWater, "_y", v);
    // The bar gets the bare keyboard height, without the horn offset.
    if (DlgChatText* bar = LayoutChatBar())
        bar->OnKeyboardHeightChange(h);
    if (m_pDlgChr)
        SetClipMember(RoradeVO::Find("lockedDisplayLine", m_pDlgChr), "_y", v - 20);
    m_pHyperlink->SetMaskHeight((float)int(g - b));
    m_pHyperlink->UpdateUI(false);
    if (Game* game = Game::getInstance())
        game->m_bKeyboardChanged = false;
}

void DlgChatControl::ResetChatControlDlgPos(float offset)
{
    // Kept even while the panel is hidden; the next layout picks it up.
    m_worldHornOffset = offset;
    if (IsShow())
        OnKeyboardHeightChange(m_panelHeight);
}

void DlgChatControl::ShowKeyBoard(bool keyboard, bool showPanel)
{
    DlgChatText* bar = LayoutChatBar();
    if (!bar)
        return;
    if (!bar->IsEditInputActive() && m_pQuickMsgGroup) {
        // With a target already set only the target changes. With none set, play is started again,
        // and only from frame 8 on.
        if (m_quickMsgAnimTarget != 0) {
            m_quickMsgAnimTarget = 16;
        } else if (m_pQuickMsgGroup->get_current_frame() >= 8) {
            m_quickMsgAnimTarget = 16;
            m_pQuickMsgGroup->set_play_state(fplayer::character::PLAY);
        }
    }
    if (keyboard != bar->IsEditInputActive()) {
        // The typed text is taken before the native field is switched off below.
        if (!keyboard)
            bar->TakeNativeText();
        bar->ActiveEditInput(keyboard);
    }
    // OnKeyboardHeightChange reads this to lift the emoticon panel against the root's shift under
    // the horn banner.
    m_bKeyboardOffered = !keyboard;
    SetExpressionIconVisible(keyboard, showPanel);
    CompAllCtlRAuto(true);
}

void DlgChatControl::SetSwfInputText(const char* text)
{
    if (m_pTxtInput)
        RoradeVO::SetText(m_pTxtInput, text ? text : "", false);
}

void DlgChatControl::DoShowEffectUpdate(bool shown, void* p)
{
    if (shown) {
        const int progress = p ? std::clamp(*static_cast<int*>(p), 0, 250) : 250;
        // Progress runs from 0 to 250, and a null pointer counts as 250. At 125 with a panel of
        // 400 on a screen of 960, 200 rows go and 760 remain.
        ChatSetViewPort(SCREEN_HEIGHT - int(progress * m_panelHeight / 250.0f + 0.5f));
        return;
    }
    Game* game = Game::getInstance();
    SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
    if (scene && scene->GetViewPort().getHeight() != SCREEN_HEIGHT)
        ChatSetViewPort(SCREEN_HEIGHT);
}

void DlgChatControl::DoShowEffectFinish(bool shown, void*)
{
    CEventManager* events = CEventManager::s_instance.get();
    if (shown) {
        ChatSetViewPort(SCREEN_HEIGHT - m_panelHeight);
        // Pushed once when the panel is fully shown and popped once when it is fully hidden, so
        // the two finishes have to come in pairs.
        if (events)
            events->PushVisualKeyMapDisable();
        return;
    }
    if (events)
        events->PopVisualKeyMapDisable();
    ChatSetViewPort(SCREEN_HEIGHT);
}

void DlgChatControl::RedrawHornBanner(const eng::video::SColor& colour)
{
    if (!m_pTextAD)
        return;
    kqv::string_t<1024> html;
    GetHtmlString(m_hornText.c_str(), html, false, colour);
    RoradeVO::SetText(m_pTextAD, html.c_str(), true);
    // The width can be read only after the text is set, as it depends on the new content.
    m_hornTextWidth = GetClipMember(m_pTextAD, "textWidth");
    float l = 0;
    if (fplayer::character* name = m_pDlgChr ? RoradeVO::Find("txthornname", m_pDlgChr) : nullptr) {
        RoradeVO::SetText(name, m_hornSenderName.c_str(), false);
        l = GetClipMember(name, "textWidth");
        m_hornStartX = l + m_hornNameX;
    }
    m_hornX = m_hornStartX;
    if (RollTextMgr* roll = RollTextMgr::s_instance.get()) {
        roll->StopRollText(m_rollTextId);
        // Text that fits stands still. With a start of 180 and a right limit of 620 there is room
        // for 440: a text of 500 rolls, one of 300 does not.
        if (m_hornTextWidth > m_hornRightX - m_hornX)
            m_rollTextId = roll->StartRollText(m_hornStartX, m_hornRightX - m_hornX, m_hornTextWidth, true, false);
    }
    SetClipMember(m_pTextAD, "_x", m_hornX);
    if (fplayer::character* mask = m_pDlgChr ? RoradeVO::Find("mask_horn", m_pDlgChr) : nullptr) {
        // Narrowed from the recorded full width, so a long sender name does not leave the mask
        // smaller for the next banner.
        SetClipMember(mask, "_width", m_hornMaskWidth - l);
        SetClipMember(mask, "_x", m_hornX);
    }
}

void DlgChatControl::_UpdateAD(int)
{
    RollTextMgr* roll = RollTextMgr::s_instance.get();
    // A negative id means that no roll was started.
    if (!roll || m_rollTextId < 0)
        return;
    if (roll->GetXPosValue(m_rollTextId, m_hornX))
        SetClipMember(m_pTextAD, "_x", m_hornX);
}
