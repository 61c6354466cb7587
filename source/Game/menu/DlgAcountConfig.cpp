/*
 * Leads a player through up to four account steps: nickname and gender, portrait, user name and
 * password, e-mail. CheckConfigStep picks the step from the player's level, what the account lacks
 * and a number stored per user, then opens the screen. Confirming sends the edit to the portal and
 * closes the screen; CallbackSetAcountInfo later stores the next number or keeps an error as the
 * tip, and calls CheckConfigStep again. Typed text goes from the edit boxes through CheckInput
 * into the strings that m_fields points to, and m_active holds the box opened last.
 */
#include "Game/menu/DlgAcountConfig.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgSnsFriends.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SnsGlue.h"
#include "Game/menu/TrophyDisplay.h"
#include "Game/strings/StringManager.h"
#include "base/md5/MD5.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/User.h"

#include <cstdio>
#include <cstring>

namespace acount_config {

// The first four stand in step order, so step n uses index n - 1. The fifth is the player's own
// card, which accompanies steps 3 and 4.
const char* const kSetupPanels[5] = {"bgxuanzhe", "bgxitou", "bgzhanghao", "bgyouxiang", "bgtouxiang"};
constexpr int kSetupOwnCard = 4;
const eng::video::SColor kSetupGender1(0xE5, 0x40, 0x00, 0xFF);
const eng::video::SColor kSetupGender2(0xE5, 0x40, 0xFF, 0xFF);
const eng::video::SColor kSetupPlain(0);
// The step's title, by step.
constexpr int kSetupTitles[5] = {0, 2091, 2125, 2097, 2111};
// The tip clip plays up to this frame, then stops on its first.
constexpr int kSetupTipLastFrame = 13;

// Pairs a portal error code with the id of the text that explains it.
struct SetupErrorText {
    int code;
    int text;
};
// Several codes may share a text, as 20603 and 20609 do with 2117. ErrorCodeToString takes the
// first entry that matches.
constexpr SetupErrorText kSetupErrorTexts[] = {{1, 995},      {2, 200},      {20501, 234},  {20601, 2099}, {20602, 2102},
                                     {20603, 2117}, {20604, 2101}, {20605, 2100}, {20606, 2103}, {20607, 2093},
                                     {20608, 2096}, {20609, 2117}, {20611, 2094}, {20612, 2114}};
// Stands in for each code the table lacks.
constexpr int kSetupOtherError = 2123;

// What a done edit shows and the step it leads to.
struct SetupDone {
    ACCOUNT_FLAG kind;
    int text;
    // Stored as the user's next step. CheckConfigStep offers a step only while the stored number
    // is not above it, so storing 2 ends step 1, and the 5 after the e-mail ends them all.
    int next;
};
constexpr SetupDone kSetupDone[] = {{ACCOUNT_NICKNAME_GENDER, 2092, 2},
                                    {ACCOUNT_PORTRAIT, 2124, 3},
                                    {ACCOUNT_USERNAME_PASSWORD, 2098, 4},
                                    {ACCOUNT_EMAIL, 2112, 5}};

// Gives null for a kind without an entry, so callers must test the result.
const SetupDone* SetupDoneOf(ACCOUNT_FLAG kind)
{
    for (const SetupDone& d : kSetupDone)
        if (d.kind == kind)
            return &d;
    return nullptr;
}

CGameSession* SetupSession() { return CGameSession::s_instance.get(); }

// The result points into the session's client and is null without a session; fetch it anew for
// each use instead of keeping it.
const vkrn::CurrentUser* SetupUser()
{
    CGameSession* session = SetupSession();
    return session ? &session->m_client.GetCurUser() : nullptr;
}

// Gives an empty string, never null, when there is no session, so it can go straight into a text.
const char* SetupName()
{
    const vkrn::CurrentUser* user = SetupUser();
    return user ? user->GetName() : "";
}

// A name the game gave by default counts as no name, both for the hint in the field and for the
// check on confirming.
bool IsEmptyOrDefaultName(const char* name)
{
    return !name || !*name || vkrn::User::IsDefaultUserName(name);
}

// Gives null while no CGM exists, so the result needs a test before use.
DlgBase* SetupOverlay(unsigned slot)
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? cgm->GetDlg(slot) : nullptr;
}

// The screen the lobby holds now: a match lets the lobby's menus go, so a reply or a login that
// comes back later may find another screen, or none, in place of the one that asked.
DlgAcountConfig* SetupHeldByLobby()
{
    LGM* lgm = LGM::s_instance.get();
    // The cast gives null when the slot is empty or holds another kind of dialog.
    return lgm ? dynamic_cast<DlgAcountConfig*>(lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG)) : nullptr;
}

bool SetupOverlayShown(unsigned slot)
{
    DlgBase* dlg = SetupOverlay(slot);
    return dlg && dlg->IsShow();
}

void SetupStop(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

std::string SetupStars(const kqv::string_t<256>& text)
{
    // Counts bytes, so "abc" gives three stars and a character of several bytes gives more than
    // one.
    return std::string(std::strlen(text.c_str()), '*');
}

} // namespace acount_config

using namespace acount_config;

DlgAcountConfig::DlgAcountConfig(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    // Both arrays go by the Box values: nickname, user name, password, password again, e-mail.
    // Only the two password boxes are secure. A new box needs its entry at the same place in each.
    const bool secure[BOX_COUNT] = {false, false, true, true, false};
    kqv::string_t<256>* values[BOX_COUNT] = {&m_nickname, &m_username, &m_password, &m_passwordAgain, &m_email};
    for (int i = 0; i < BOX_COUNT; ++i) {
        m_boxes[i] = std::make_unique<CCustomEditSwfBox>(secure[i], false, false);
        m_boxes[i]->SetMaxLen(kMaxInputUnits);
        // These pointers lead to the screen's own strings, so that TakeInputs and ActivateField
        // can work by box number. They would dangle if the object were copied or moved and the
        // source went away.
        m_fields[i].value = values[i];
    }
}

// Defined here because destroying the edit boxes needs their complete type.
DlgAcountConfig::~DlgAcountConfig() = default;

bool DlgAcountConfig::Init()
{
    DlgBase::Init();
    BindClips();
    // Closed until a step is due.
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgAcountConfig::BindClips()
{
    for (int i = 0; i < 5; ++i)
        m_panels[i] = FindUnder(kSetupPanels[i]);
    // Text names such as "text" and "text01" occur in several panels, so each lookup names the
    // panel it belongs to.
    fplayer::character* choice = m_panels[0];
    fplayer::character* portrait = m_panels[1];
    fplayer::character* account = m_panels[2];
    fplayer::character* email = m_panels[3];
    fplayer::character* card = m_panels[kSetupOwnCard];
    m_btnClose = FindUnder("btnguan");
    m_btnConfirm = FindUnder("bgjisas.btnsjosa");
    m_confirmText = FindUnder("btnsjosa.text", m_btnConfirm);
    m_titleText = FindUnder("text");
    m_tipText = FindUnder("text04");
    m_tipClip = FindUnder("bgjisas.bgtip");
    // Index 0 belongs to gender 1 and index 1 to gender 2 in each of these arrays. The clip names
    // do not follow that order (light02 goes with gender 1), so keep to the index.
    m_btnGender[0] = FindUnder("btncoverhall01", choice);
    m_btnGender[1] = choice ? FindUnder("btncoverhall", choice) : nullptr;
    m_genderText[0] = FindUnder("text03", choice);
    m_genderText[1] = FindUnder("text01", choice);
    m_genderLight[0] = FindUnder("light02", choice);
    m_genderLight[1] = FindUnder("light01", choice);
    m_previewClips[0] = FindUnder("displaycallback_bgs", choice);
    m_previewClips[1] = FindUnder("displaycallback_bg", choice);
    m_nicknameLabel = FindUnder("text05", choice);
    m_fields[BOX_NICKNAME].clip = FindUnder("text06", choice);
    m_nicknameShow = FindUnder("txtShow", choice);
    for (int n = 0; n < kPortraits; ++n) {
        // Slot n counts from 0 while clips and portrait files count from 1: slot 0 is shan01 and
        // stands for fish1.png.
        m_slotCallbacks[n] = FindUnder(NumberedName("bgdaotu.shan%02d.displaycallback_bg01", n + 1).c_str(), portrait);
        m_slotHeads[n] = FindUnder(NumberedName("bgdaotu.shan%02d.bghead", n + 1).c_str(), portrait);
    }
    m_btnSns = FindUnder("btnjian", portrait);
    m_portraitText = FindUnder("bgdaotu.text", portrait);
    const char* accountTexts[3] = {"text", "text01", "text02"};
    const char* accountShows[3] = {"txtShow01", "txtShow02", "txtShow03"};
    for (int i = 0; i < 3; ++i) {
        m_accountTexts[i] = FindUnder(accountTexts[i], account);
        m_accountShows[i] = FindUnder(accountShows[i], account);
    }
    m_fields[BOX_USERNAME].clip = FindUnder("text04", account);
    m_fields[BOX_PASSWORD].clip = FindUnder("text05", account);
    m_fields[BOX_PASSWORD_AGAIN].clip = FindUnder("text06", account);
    m_emailTexts[0] = FindUnder("text", email);
    m_emailTexts[1] = FindUnder("text02", email);
    m_fields[BOX_EMAIL].clip = FindUnder("text01", email);
    m_cardPortrait = FindUnder("displaycallback_bg", card);
    m_cardVip = FindUnder("btnvip", card);
    m_cardName = FindUnder("text", card);
}

// The clip's own visibility is the state, so hiding the clip in Init is enough to count as closed.
bool DlgAcountConfig::IsShow() { return m_pDlgChr && m_pDlgChr->m_visible; }

fplayer::character* DlgAcountConfig::Panel() const
{
    // Null at step 0, when no step is due; the own card is never returned.
    return m_step >= 1 && m_step <= 4 ? m_panels[m_step - 1] : nullptr;
}

std::string DlgAcountConfig::NextStepKey()
{
    const vkrn::CurrentUser* user = SetupUser();
    // The user id in the key keeps the progress of several accounts on one device apart.
    return std::string(user ? user->m_userId.c_str() : "") + "_next_config_step";
}

// ---- deciding the step ----

void DlgAcountConfig::CheckConfigStep()
{
    Game* game = Game::getInstance();
    const GameRoomUser* player = game ? game->GetCurUser() : nullptr;
    TuitionMgr* tutorial = TuitionMgr::s_instance.get();
    // These returns leave m_step alone. A visible screen must not change its step under the
    // player, and neither the newbie reward nor the tutorial may be covered.
    if (IsShow() || SetupOverlayShown(CGM::DLG_NEWBIE_REWARD) || (tutorial && tutorial->IsShow()) || !player)
        return;
    // Starting from "0" makes an unwritten value read as 0, which rules out no step.
    char saved[16] = "0";
    LGM::GetLocalConfig(NextStepKey().c_str(), saved);
    const int next = std::atoi(saved);
    const int level = player->m_level;
    const vkrn::CurrentUser* user = SetupUser();
    CGameSession* session = SetupSession();
    ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get();
    // The first step that fits wins, and each needs both a gap in the account and a stored number
    // not above it. At level 9 with a real name, no portrait and a stored 3, step 2 is passed over
    // because 3 is above 2, and step 3 follows if the account name contains "KQV". If nothing
    // fits, m_step stays 0 and the screen stays closed.
    m_step = 0;
    if (level >= 7 && user && user->IsDefaultUserName(user->GetName()) && next <= 1)
        m_step = 1;
    else if (level >= 7 && user && user->m_portrait.empty() && next <= 2)
        m_step = 2;
    else if (_app_sale_channel != "android_tw") {
        const char* account = session ? session->m_client.GetCurAccountName() : "";
        if (level >= 9 && std::strstr(account, "KQV") && next <= 3)
            m_step = 3;
        // A slow portal is not an account without an e-mail: the step waits for its answer.
        else if (level >= 11 && next <= 4 && portal && portal->InitialDataRead() && !portal->hasEmail())
            m_step = 4;
    }
    if (m_step != 0) {
        LOG_I("account setup opens at step %d", m_step);
        Show(true);
    }
}

// ---- showing ----

void DlgAcountConfig::Show(bool show)
{
    if (show) {
        if (DlgBase* icon = SetupOverlay(CGM::DLG_CHAT_ICON); icon && icon->IsShow())
            icon->Show(false);
        if (DlgBase* chat = SetupOverlay(CGM::DLG_CHAT_TEXT); chat && chat->IsShow())
            chat->Show(false);
        // The nickname starts from the account's present name at each opening. The other four
        // values keep what was typed, so a refused edit comes back with its fields filled.
        m_nickname = SetupName();
        _InitText();
        // Must follow _InitText for the tip: this call rewinds the tip clip and then plays it if
        // an error text is waiting.
        _InitBtn();
    } else {
        // Closing drops the open boxes without reading them; a caller that wants the typed text
        // must call TakeInputs first.
        DeactivateBoxes({BOX_NICKNAME, BOX_USERNAME, BOX_PASSWORD, BOX_PASSWORD_AGAIN, BOX_EMAIL});
    }
    DlgBase::Show(show);
}

void DlgAcountConfig::ShowPanels()
{
    // All panels are hidden first, so the one from the previous step cannot stay visible beside
    // the new one.
    for (fplayer::character* panel : m_panels)
        if (panel)
            panel->m_visible = false;
    if (fplayer::character* panel = Panel())
        panel->m_visible = true;
    if (m_panels[kSetupOwnCard])
        m_panels[kSetupOwnCard]->m_visible = m_step == 3 || m_step == 4;
}

void DlgAcountConfig::_InitText()
{
    ShowPanels();
    SetText(m_confirmText, MenuText(105));
    SetText(m_tipText, m_tip.c_str());
    if (m_step >= 1 && m_step <= 4)
        SetText(m_titleText, MenuText(kSetupTitles[m_step]));
    switch (m_step) {
    case 1:
        FillPreviews();
        m_boxes[BOX_NICKNAME]->SetActiveAutoRelocate(false);
        m_boxes[BOX_NICKNAME]->SetValue(m_nickname.c_str());
        ShowNicknameText();
        SetText(m_nicknameShow, "");
        SetText(m_nicknameLabel, MenuText(2023));
        if (const GameRoomUser* player = Game::getInstance() ? Game::getInstance()->GetCurUser() : nullptr)
            SetGenderLook(player->m_attr5);
        break;
    case 2:
        // Opening the step forgets an earlier choice, and _InitBtn hides the heads to match.
        m_portrait = -1;
        SetText(m_portraitText, MenuText(2128));
        break;
    case 3:
        for (fplayer::character* show : m_accountShows)
            SetText(show, "");
        SetText(m_accountTexts[0], MenuText(2122));
        SetText(m_accountTexts[1], MenuText(2106));
        SetText(m_accountTexts[2], MenuText(2105));
        ShowAccountTexts();
        m_boxes[BOX_USERNAME]->SetValue(m_username.c_str());
        m_boxes[BOX_PASSWORD]->SetValue(m_password.c_str());
        m_boxes[BOX_PASSWORD_AGAIN]->SetValue(m_passwordAgain.c_str());
        break;
    case 4:
        SetText(m_emailTexts[1], "");
        m_boxes[BOX_EMAIL]->SetActiveAutoRelocate(false);
        m_boxes[BOX_EMAIL]->SetValue(m_email.c_str());
        SetText(m_emailTexts[0], MenuText(2121));
        ShowEmailText();
        break;
    default:
        break;
    }
    ShowOwnCard();
}

void DlgAcountConfig::ShowNicknameText()
{
    // An empty or default name shows the hint, as confirming would refuse it too.
    SetText(m_fields[BOX_NICKNAME].clip, IsEmptyOrDefaultName(m_nickname.c_str()) ? MenuText(2095) : m_nickname.c_str());
}

void DlgAcountConfig::ShowAccountTexts()
{
    SetText(m_fields[BOX_USERNAME].clip, m_username.empty() ? MenuText(2107) : m_username.c_str());
    // An empty password shows its hint; a typed one shows stars in its place.
    SetText(m_fields[BOX_PASSWORD].clip, m_password.empty() ? MenuText(2108) : SetupStars(m_password).c_str());
    SetText(m_fields[BOX_PASSWORD_AGAIN].clip,
            m_passwordAgain.empty() ? MenuText(2109) : SetupStars(m_passwordAgain).c_str());
}

void DlgAcountConfig::ShowEmailText()
{
    SetText(m_fields[BOX_EMAIL].clip, m_email.empty() ? MenuText(2120) : m_email.c_str());
}

void DlgAcountConfig::ShowOwnCard()
{
    if (m_step != 3 && m_step != 4)
        return;
    Game* game = Game::getInstance();
    // Frame 0 shows for a VIP value other than 0, and frame 1 for a value of 0 or when there is no
    // game. Update repeats this, so a change appears while the card is open.
    SetupStop(m_cardVip, game && game->m_vipValue != 0 ? 0 : 1);
    SetText(m_cardName, SetupName());
}

void DlgAcountConfig::SetGenderLook(int gender)
{
    // This is the value that confirming sends. 1 and 2 light their own side; another value, such
    // as 0, leaves both texts plain and both lights off.
    m_gender = gender;
    if (m_pMenu) {
        m_pMenu->SetSWFText(m_genderText[0], MenuText(2118), gender == 1 ? kSetupGender1 : kSetupPlain);
        m_pMenu->SetSWFText(m_genderText[1], MenuText(2119), gender == 2 ? kSetupGender2 : kSetupPlain);
    }
    for (int g = 0; g < 2; ++g)
        if (m_genderLight[g])
            m_genderLight[g]->m_visible = gender == g + 1;
}

void DlgAcountConfig::_InitBtn()
{
    SetupStop(m_tipClip, 0);
    if (m_tipClip)
        m_tipClip->m_visible = false;
    // Here m_tip holds the portal's last error; the callback sets it while the screen is closed,
    // so it can only be played at the next opening.
    if (!m_tip.empty())
        ShowTip(m_tip.c_str());
    if (m_step == 2) {
        SetupStop(m_btnSns, 0);
        for (fplayer::character* head : m_slotHeads)
            if (head)
                head->m_visible = false;
    }
    if (m_step == 1)
        if (const GameRoomUser* player = Game::getInstance() ? Game::getInstance()->GetCurUser() : nullptr)
            SetGenderLook(player->m_attr5);
}

void DlgAcountConfig::ShowTip(const char* text)
{
    // The text goes to the clip only and not into m_tip, so a tip about wrong input is gone when
    // the screen opens again.
    SetText(m_tipText, text);
    if (m_tipClip) {
        m_tipClip->m_visible = true;
        RoradeVO::GotoFrame(m_tipClip, 0, true, -1);
    }
}

void DlgAcountConfig::FillPreviews()
{
    CGameSession* session = SetupSession();
    for (int i = 0; i < 2; ++i) {
        const Store* store = session ? session->GetStoreInMap(kPreviewStores[i]) : nullptr;
        // Marks a store that is missing and can be asked for. Without a session nothing is sent
        // and the mark stays clear, so FillArrivedPreviews will not look for it.
        m_previewAsked[i] = !store && session;
        if (m_previewAsked[i])
            session->SendGetSpecificStore(unsigned(kPreviewStores[i]));
        DlgChestShop::SetStoreModel(store, m_previews[i], nullptr, true);
    }
}

// A store asked for when the step opened fills its preview once it arrives, not only when the
// step opens again.
void DlgAcountConfig::FillArrivedPreviews()
{
    CGameSession* session = SetupSession();
    for (int i = 0; i < 2 && session; ++i) {
        const Store* store = m_previewAsked[i] ? session->GetStoreInMap(kPreviewStores[i]) : nullptr;
        if (!store)
            continue;
        // Clearing the mark makes each arrived store fill its preview once and not at each frame.
        m_previewAsked[i] = false;
        DlgChestShop::SetStoreModel(store, m_previews[i], nullptr, true);
    }
}

void DlgAcountConfig::Update(int ms)
{
    // All five can be called at any step, since CheckInput passes over inactive boxes. The user
    // name and the first password are read while typing goes on, the others once their edit has
    // ended.
    CheckInput(false, m_boxes[BOX_NICKNAME].get(), m_fields[BOX_NICKNAME].clip, m_nickname);
    CheckInput(true, m_boxes[BOX_USERNAME].get(), m_fields[BOX_USERNAME].clip, m_username);
    CheckInput(true, m_boxes[BOX_PASSWORD].get(), m_fields[BOX_PASSWORD].clip, m_password);
    CheckInput(false, m_boxes[BOX_PASSWORD_AGAIN].get(), m_fields[BOX_PASSWORD_AGAIN].clip, m_passwordAgain);
    CheckInput(false, m_boxes[BOX_EMAIL].get(), m_fields[BOX_EMAIL].clip, m_email);
    ShowOwnCard();
    if (m_step == 1)
        FillArrivedPreviews();
    // Tested with at least, not equal, so that a slow frame that jumps past 13 still ends the tip.
    if (m_tipClip && m_tipClip->get_current_frame() >= kSetupTipLastFrame)
        SetupStop(m_tipClip, 0);
    DlgBase::Update(ms);
}

// ---- input ----

void DlgAcountConfig::CheckInput(bool force, CCustomEditSwfBox* box, fplayer::character* field,
                                 kqv::string_t<256>& value)
{
    // An inactive box may hold old text, which must not overwrite the stored value.
    if (!box || !box->IsActive())
        return;
    // With force the text is taken at once and the box stays active. Without it, nothing happens
    // until the edit has ended; then the text is taken, the box is closed and m_active is cleared
    // if it pointed there.
    const bool ended = !force && box->IsEditEnded();
    if (!force && !ended)
        return;
    value = box->GetValue();
    SetText(field, value.c_str());
    if (ended) {
        box->SetActiveAutoRelocate(false);
        if (m_active == box)
            m_active = nullptr;
    }
}

void DlgAcountConfig::TakeInputs(std::initializer_list<Box> boxes)
{
    for (Box b : boxes)
        CheckInput(true, m_boxes[b].get(), m_fields[b].clip, *m_fields[b].value);
}

void DlgAcountConfig::DeactivateBoxes(std::initializer_list<Box> boxes)
{
    for (Box b : boxes) {
        if (m_boxes[b]->IsActive())
            m_boxes[b]->SetActiveAutoRelocate(false);
        // Cleared even if the box was already inactive, so m_active never keeps pointing to a box
        // given up here.
        if (m_active == m_boxes[b].get())
            m_active = nullptr;
    }
}

void DlgAcountConfig::ActivateField(Box b)
{
    CCustomEditSwfBox* box = m_boxes[b].get();
    // The box starts from the stored value, not from the clip, which may show a hint or stars.
    box->SetValue(m_fields[b].value->c_str());
    // Closes the field edited before, so two boxes are not active together. Its text is not read
    // here; the click handlers have already called TakeInputs.
    if (m_active && m_active != box)
        m_active->SetActiveAutoRelocate(false);
    // The box must know its field and panel before it is activated over them.
    box->SetSwfCharacters(m_fields[b].clip, Panel());
    box->SetActiveAutoRelocate(true);
    m_active = box;
    SetText(m_fields[b].clip, "");
}

bool DlgAcountConfig::Touched(fplayer::character* clip, int controller, const RoradeVO::Cursor& cursor) const
{
    return clip && IsCursorOnChr(clip, controller, cursor);
}

void DlgAcountConfig::StoreNextStep(int step)
{
    // Needs no screen, only the current user, because the portal's answer may come when the lobby
    // no longer holds this one.
    LGM::SetLocalConfig(NextStepKey().c_str(), std::to_string(step).c_str());
    LGM::_SaveLocalConfig();
}

// ---- touches ----

bool DlgAcountConfig::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (m_step == 2 && ch && ch == m_btnSns)
        SetupStop(m_btnSns, 1);
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool DlgAcountConfig::onReleased(char* path, const fplayer::character* ch, int controller,
                                 const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    // Resets the button wherever the finger lifts, so it does not stay pressed after sliding off.
    if (m_step == 2)
        SetupStop(m_btnSns, 0);
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool DlgAcountConfig::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (EffectRunning())
        return false;
    if (ch && ch == m_btnClose) {
        TakeInputs({BOX_NICKNAME, BOX_USERNAME, BOX_PASSWORD, BOX_PASSWORD_AGAIN, BOX_EMAIL});
        // Skipping counts as done: closing step 2 stores 3, and step 2 is not offered again to
        // this user.
        StoreNextStep(m_step + 1);
        // The skipped step's error is no tip for the next one.
        m_tip = "";
        // Must come before CheckConfigStep, which returns at once while the screen is visible.
        Show(false);
        CheckConfigStep();
        return true;
    }
    switch (m_step) {
    case 1:
        ClickGender(ch, controller, cursor);
        break;
    case 2:
        ClickPortrait(ch, controller, cursor);
        break;
    case 3:
        ClickAccount(ch, controller, cursor);
        break;
    case 4:
        ClickEmail(ch, controller, cursor);
        break;
    default:
        break;
    }
    return true;
}

void DlgAcountConfig::ClickGender(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    TakeInputs({BOX_NICKNAME});
    ShowNicknameText();
    const bool shown = m_panels[0] && m_panels[0]->m_visible;
    // Compared by the cursor's position, not by ch. Opening the field returns early and so keeps
    // the chosen gender.
    if (shown && Touched(m_fields[BOX_NICKNAME].clip, controller, cursor)) {
        ActivateField(BOX_NICKNAME);
        return;
    }
    DeactivateBoxes({BOX_NICKNAME});
    if (ch && ch == m_btnConfirm) {
        // A refusal leaves the screen open with a tip, and nothing is sent.
        if (IsEmptyOrDefaultName(m_nickname.c_str())) {
            ShowTip(MenuText(2093));
            return;
        }
        if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
            portal->setNicknameAndGender(m_nickname.c_str(), USER_GENDER(m_gender), &CallbackSetAcountInfo, this);
        // Closes without waiting for the answer. The callback opens the next step, or this one
        // again with the error as its tip.
        Show(false);
        return;
    }
    if (shown && ch && ch == m_btnGender[0])
        SetGenderLook(1);
    else if (shown && ch && ch == m_btnGender[1])
        SetGenderLook(2);
    else
        SetGenderLook(0);
}

void DlgAcountConfig::ClickPortrait(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_btnConfirm) {
        // Choices count from 1 and -1 means none, so a value below 1 cannot be sent.
        if (m_portrait < 1) {
            ShowTip(MenuText(2126));
            return;
        }
        char file[32];
        // The third slot gives "fish3.png"; the portal gets the bare file name, without the folder
        // that displayCallback draws from.
        std::snprintf(file, sizeof file, "fish%d.png", m_portrait);
        if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
            portal->setPortrait(file, &CallbackSetAcountInfo, this);
        Show(false);
        return;
    }
    if (ch && ch == m_btnSns) {
        // With Weibo the friends dialog opens in its binding state; otherwise a login starts and
        // SNSLoginCallback takes the portrait from it.
        if (vkrn::snsUseSinaWeibo()) {
            if (auto* friends = dynamic_cast<DlgSnsFriends*>(SetupOverlay(CGM::DLG_SNS_FRIENDS))) {
                friends->SetSnsForShare(false, "", nullptr);
                friends->SetState(DlgSnsFriends::STATE_CHOOSE_BIND);
                friends->Show(true);
            }
        } else {
            TryToLoginSns(4, &SNSLoginCallback, this);
        }
        return;
    }
    // Takes the mark off the old choice before the search. Going from slot 3 to slot 5 hides head
    // index 2 and sets m_portrait to 5; a click beside the slots leaves it at -1.
    if (m_portrait >= 1 && m_slotHeads[m_portrait - 1])
        m_slotHeads[m_portrait - 1]->m_visible = false;
    m_portrait = -1;
    for (int n = 0; n < kPortraits; ++n) {
        if (Touched(m_slotHeads[n], controller, cursor)) {
            m_portrait = n + 1;
            // Touched is false for a null clip, so the head exists here.
            m_slotHeads[n]->m_visible = true;
            break;
        }
    }
}

void DlgAcountConfig::ClickAccount(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    TakeInputs({BOX_USERNAME, BOX_PASSWORD, BOX_PASSWORD_AGAIN});
    ShowAccountTexts();
    if (!m_panels[2] || !m_panels[2]->m_visible) {
        Show(false);
        CheckConfigStep();
    }
    const Box fields[3] = {BOX_USERNAME, BOX_PASSWORD, BOX_PASSWORD_AGAIN};
    for (Box b : fields) {
        if (Touched(m_fields[b].clip, controller, cursor)) {
            ActivateField(b);
            return;
        }
    }
    // Reached when the click hit none of the three fields; the text was already taken above, so
    // closing the boxes loses nothing.
    DeactivateBoxes({BOX_USERNAME, BOX_PASSWORD, BOX_PASSWORD_AGAIN});
    if (!ch || ch != m_btnConfirm)
        return;
    // One tip at a time, in this order: missing user name, missing password or repeat, then two
    // passwords that differ.
    if (m_username.empty())
        ShowTip(MenuText(2099));
    else if (m_password.empty() || m_passwordAgain.empty())
        ShowTip(MenuText(2100));
    else if (!(m_password == m_passwordAgain))
        ShowTip(MenuText(2127));
    else {
        if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
            portal->setUsernameAndPassword(m_username.c_str(), MD5::GetHex(m_password.c_str()).c_str(),
                                           &CallbackSetAcountInfo, this);
        Show(false);
    }
}

void DlgAcountConfig::ClickEmail(const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    TakeInputs({BOX_EMAIL});
    ShowEmailText();
    // The panel must be visible too, as the position test alone does not look at the step.
    if (m_panels[3] && m_panels[3]->m_visible && Touched(m_fields[BOX_EMAIL].clip, controller, cursor)) {
        ActivateField(BOX_EMAIL);
        return;
    }
    DeactivateBoxes({BOX_EMAIL});
    if (!ch || ch != m_btnConfirm)
        return;
    if (m_email.empty())
        ShowTip(MenuText(2113));
    else if (!IsAcceptableEmail(m_email.c_str()))
        ShowTip(MenuText(2114));
    else {
        if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
            portal->setEmail(m_email.c_str(), &CallbackSetAcountInfo, this);
        Show(false);
    }
}

bool DlgAcountConfig::IsAcceptableEmail(const char* address)
{
    const char* at = address ? std::strchr(address, '@') : nullptr;
    // There must be something before the first "@". Null or a text without "@" fails here as well.
    if (!at || at == address)
        return false;
    const char* dot = std::strchr(at + 1, '.');
    return dot && dot[1] != '\0';
}

// ---- the portal's answers ----

std::string DlgAcountConfig::ErrorCodeToString(KQP_ERROR_CODE code)
{
    for (const SetupErrorText& e : kSetupErrorTexts)
        if (e.code == int(code))
            return MenuText(e.text);
    return MenuText(kSetupOtherError);
}

void DlgAcountConfig::CallbackSetAcountInfo(ACCOUNT_FLAG kind, KQP_ERROR_CODE code, void*)
{
    // The pointer given with the request is ignored, because that screen may be gone by now; the
    // one the lobby holds is used instead.
    DlgAcountConfig* dlg = SetupHeldByLobby();
    if (!dlg) {
        // The edit is done on the portal all the same: the step stays done.
        if (const SetupDone* done = SetupDoneOf(kind); done && code == KQP_SUCCESS)
            StoreNextStep(done->next);
        return;
    }
    if (code != KQP_SUCCESS) {
        // The stored number stays as it was, so CheckConfigStep below can offer the same step
        // again, now with this tip.
        dlg->m_tip = ErrorCodeToString(code).c_str();
    } else if (const SetupDone* done = SetupDoneOf(kind)) {
        if (auto* box = dynamic_cast<DlgMsgBox*>(SetupOverlay(CGM::DLG_MSGBOX)))
            box->ShowMsg(MenuText(done->text), nullptr, 10, 2, 1, false, false, true, false, false, "", "", false,
                         false);
        // Stored before CheckConfigStep runs, so the finished step is not offered again even if
        // the user data still shows the old name or portrait.
        StoreNextStep(done->next);
        dlg->m_tip = "";
    } else {
        dlg->m_tip = "";
    }
    // Confirming has closed the screen, so this can open it at the next step; if it is visible,
    // the call changes nothing.
    dlg->CheckConfigStep();
}

void DlgAcountConfig::SNSLoginCallback(bool ok, int network, SnsLoginData* data, const std::string*, void*)
{
    DlgAcountConfig* dlg = SetupHeldByLobby();
    if (!dlg)
        return;
    if (ok)
        dlg->SetInputPortrait(network, data);
    // Closes after a failed login too. No step is stored here; after a good login that is left to
    // the portal's answer to the portrait.
    dlg->Show(false);
}

void DlgAcountConfig::SetInputPortrait(int network, SnsLoginData* data)
{
    const std::string address = SnsPortraitAddress(network, data);
    // Uses the same callback as the built-in portraits, so a portrait from a network also
    // completes step 2.
    if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
        portal->setPortrait(address.c_str(), &CallbackSetAcountInfo, this);
}

void DlgAcountConfig::relocateEditBox(CCustomEditSwfBox* box, fplayer::character* clip)
{
    if (box)
        box->RelocateOver(clip);
}

// ---- drawing ----

void DlgAcountConfig::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    // The numbers given here come back as id in displayCallback, so the two must be changed
    // together. 0 and 1 also index m_previews.
    AddDisplayCallback(callback, m_previewClips[0], 0);
    AddDisplayCallback(callback, m_previewClips[1], 1);
    AddDisplayCallback(callback, m_cardPortrait, kPortraitCallback);
    for (int n = 0; n < kPortraits; ++n)
        AddDisplayCallback(callback, m_slotCallbacks[n], kFirstSlotCallback + n);
}

void DlgAcountConfig::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    if (id == 0 || id == 1) {
        DlgChestShop::RenderModel(m_previews[id], x, y, w, h, colour, nullptr, 1.0f, 1.0f, nullptr, false, 1.0f, true);
    } else if (id == kPortraitCallback) {
        // Without a session there is no user id, and the card's portrait area stays undrawn.
        if (const vkrn::CurrentUser* user = SetupUser()) {
            ShowUserIcon(user->m_userId, x, y, w, h, nullptr, false, nullptr);
            // Drawn after the icon, so that it lies on top.
            ShowUserTrophyIcon(user->m_userId, x, y, w, h, nullptr, false);
        }
    } else if (id >= kFirstSlotCallback && id < kFirstSlotCallback + kPortraits) {
        char icon[48];
        // Turns the id back into a portrait number: kFirstSlotCallback gives fish1.png, the same
        // picture that ClickPortrait sends for that slot.
        std::snprintf(icon, sizeof icon, "ui/icons/portrait/fish%d.png", id - kFirstSlotCallback + 1);
        ShowIcon(icon, false, "ui/icons/portrait/defaulticon.png", x, y, w, h, nullptr, false, colour);
    }
}
