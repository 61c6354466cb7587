/*
 * Drives the login screen from clip binding to the start of a login. Show picks the social buttons
 * for the region variant and hides the mode panel; while that panel is hidden, Update keeps the
 * welcome line current. A click ends at a login button, the terms light or the terms text, and a
 * login button starts a session, a social login or a portal page. Pages are asked for through
 * shared globals, and a failed social login returns through a static callback that asks for its
 * page the same way. The visible flags of the panel and the terms light are themselves the state
 * the methods test.
 */
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DataFromServer.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/app/ShellServices.h"
#include "Game/engine/2d/IconMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/MoneyChecks.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/SnsGlue.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "eng/IDevice.h"
#include "eng/video/C2DDriver.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

#include <algorithm>

extern bool g_bShowHasChooseLoginMode;

namespace {

constexpr int kLoginTipText = 566;
constexpr int kLoginInfoChinaText = 570;
constexpr int kLoginInfoRewardText = 571;
constexpr int kWelcomeConnectingText = 188;
constexpr int kWelcomeText = 553;
constexpr int kAgreementText = 2066;
constexpr int kLoginChineseLanguage = 8;
constexpr int kEnglishLanguage = 0;

// Both tables follow the order of LoginButton, so a new button needs its entry at the same index
// in each. The paths are looked up below the mode panel.
const char* const kLoginButtonPaths[DlgLoginNew::LOGIN_BUTTON_COUNT] = {"btnlanding01", "btnlanding02", "btnlanding05",
                                                                        "bg02.btnlanding03", "bg02.btnlanding04"};
constexpr int kLoginButtonTexts[DlgLoginNew::LOGIN_BUTTON_COUNT] = {559, 560, 561, 558, 557};

// What a login button does: the action logged, the social network tried first (-1: none), and
// the portal page (with its query) opened directly or when the network's login cannot start.
struct LoginAction {
    const char* action;
    int network;
    const char* page;
    const char* params;
};

// By button, for the Chinese-region variant and for the others. Quick login has no page.
constexpr LoginAction kLoginActions[2][DlgLoginNew::LOGIN_BUTTON_COUNT] = {
    {{"click_login_new_facebook", -1, "login_with_sns", "sns=facebook"},
     {"click_login_new_twitter", 1, "login_with_sns", "sns=twitter"},
     {"click_login_new_facebook", -1, "login_with_sns", "sns=facebook"},
     {"click_login_new_autologin", -1, nullptr, nullptr},
     {"click_login_new_olduser", -1, "login", nullptr}},
    {{"click_login_new_sinaweibo", 0, "login_with_sns", "sns=sina"},
     {"click_login_new_tencentweibo", 1, "login_with_sns", "sns=tencent"},
     {"click_login_new_facebook", -1, "login_with_sns", "sns=facebook"},
     {"click_login_new_autologin", -1, nullptr, nullptr},
     {"click_login_new_olduser", -1, "login", nullptr}},
};

// The page of a failed social login by network.
struct SnsFallback {
    int network;
    const char* params;
};
// A network without an entry here, such as 2, opens no page when its login fails.
constexpr SnsFallback kSnsFallbacks[] = {{0, "sns=sina"}, {1, "sns=tencent"}, {4, "sns=facebook"}};

// Indexed by language: 0 to 7 share the English picture, 8 takes splash_zh, 9 splash_zh03 and 10
// splash_vie.
const char* const kSplashByLanguage[] = {
    "ui/copy_texture/splash_en.png", "ui/copy_texture/splash_en.png",   "ui/copy_texture/splash_en.png",
    "ui/copy_texture/splash_en.png", "ui/copy_texture/splash_en.png",   "ui/copy_texture/splash_en.png",
    "ui/copy_texture/splash_en.png", "ui/copy_texture/splash_en.png",   "ui/copy_texture/splash_zh.png",
    "ui/copy_texture/splash_zh03.png", "ui/copy_texture/splash_vie.png"};

int CurrentLanguage()
{
    // Before the game object exists the language counts as 0, the same index as English.
    Game* game = Game::getInstance();
    return game ? game->GetLanguage() : 0;
}

bool ChineseRegionVariant()
{
    return vkrn::snsUseSinaWeibo();
}

// The achievement whose reward the panel's information line names.
constexpr int kInvitationAchievement = 191;

std::string RewardTextOfInvitation()
{
    // The characters are copied into the returned string before a temporary they may come from is
    // destroyed at the end of the statement.
    return GetMoneyTextOrAvatarName(GetAchieveRewardTypeOrAvatarId(kInvitationAchievement),
                                    GetAchieveRewardNum(kInvitationAchievement))
        .c_str();
}

// Whether the resumed match was a matched one: not for room kinds 1 and 2 unless its story level
// is played by more than one; the level, when there is one, becomes the current level.
bool ResumeForMatching(Game& game, const GameInfo& info)
{
    bool present = false;
    const int kind = RoomIntAttr(info.m_attrs, 1, &present);
    // A missing attribute counts as matched. Kind 1 gives false here, but a level whose c58 is 2
    // turns it back to true below.
    bool matching = !(present && (kind == 1 || kind == 2));
    GameLevelRecord* level = game.GetGameLevelByAttr(info.m_attrs);
    // Without a level the tutorial flag and the current story level keep their former values.
    if (!level)
        return matching;
    if (level->c58 > 1)
        matching = true;
    game.m_bTutorialLevel = level->HasTuition();
    if (GameLevelMgr* levels = game.GetGameLevelMgr())
        levels->SetGameLevelStoryTypeAndIdx(level->StoryType(), level->SequenceIdx());
    return matching;
}

} // namespace

DlgLoginNew::DlgLoginNew(BaseMenu* menu, const char* clipName) : DlgBase(menu, clipName) {}

const char* DlgLoginNew::SplashOf(int language)
{
    // Tested ahead of the table, so this sale channel changes the English picture and leaves the
    // other languages to their entries.
    if (language == kEnglishLanguage && _app_sale_channel == "ios_overseas_perfect")
        return "ui/copy_texture/splash_en02.png";
    const int count = static_cast<int>(std::size(kSplashByLanguage));
    // An index outside the table falls back to entry 0: with 11 entries, both -1 and 11 give the
    // English splash.
    return kSplashByLanguage[language >= 0 && language < count ? language : 0];
}

bool DlgLoginNew::Init()
{
    DlgBase::Init();
    g_bShowHasChooseLoginMode = false;
    m_welcome = FindUnder("bgbox");
    m_welcomeText = m_welcome ? FindUnder("text", m_welcome) : nullptr;
    m_welcomeText01 = m_welcome ? FindUnder("text01", m_welcome) : nullptr;
    m_modePanel = FindUnder("bgbox02");
    m_txtTip = m_modePanel ? FindUnder("txtTip", m_modePanel) : nullptr;
    m_txtInfo = m_modePanel ? FindUnder("txtinfo", m_modePanel) : nullptr;
    m_bg01 = FindUnder("bg01");
    SetClipVisible(m_welcome, false);
    SetClipVisible(m_modePanel, false);
    SetClipVisible(m_bg01, false);
    for (int i = 0; i < LOGIN_BUTTON_COUNT; ++i) {
        InitButtonChr(m_loginButtons[i], kLoginButtonPaths[i], m_modePanel, true, ADJUST_NONE);
        m_buttonTexts[i] = m_loginButtons[i] ? FindUnder("text", m_loginButtons[i]) : nullptr;
        // A missing button is logged and its entry stays unusable, which is why later code tests
        // the pointers before touching a button's frames or children.
        if (!m_loginButtons[i])
            LOG_E("login screen: button %s is missing", kLoginButtonPaths[i]);
    }
    // Both social buttons carry several logos in their clip. The first keeps bgsina and the second
    // bgtengxun; the other two logos are hidden on both.
    for (int i = BTN_SNS_1; i <= BTN_SNS_2; ++i) {
        if (!m_loginButtons[i])
            continue;
        SetClipVisible(FindUnder("bgsina", m_loginButtons[i]), i == BTN_SNS_1);
        SetClipVisible(FindUnder("bgtengxun", m_loginButtons[i]), i == BTN_SNS_2);
        SetClipVisible(FindUnder("bgqq", m_loginButtons[i]), false);
        SetClipVisible(FindUnder("bgweixin", m_loginButtons[i]), false);
    }
    m_splash = FindUnder("displaycallback_splash");
    m_splashEn = FindUnder("displaycallback_splashen");
    m_deluxe = FindUnder("animdeluxe");
    m_deluxeCn = m_deluxe ? FindUnder("bgDeluxe_cn", m_deluxe) : nullptr;
    m_deluxeEn = m_deluxe ? FindUnder("bgDeluxe_en", m_deluxe) : nullptr;
    for (fplayer::character* ch : {m_splash, m_splashEn, FindUnder("bgboard"), FindUnder("animtefish"), m_welcome,
                                   m_deluxe})
        if (ch)
            RegisterChNewPos(ch, ADJUST_TOP);
    SetClipVisible(m_deluxe, _app_sale_channel == "ios_overseasPaid");
    m_agreement = FindUnder("btnAgreement");
    m_agreementLight = m_agreement ? FindUnder("bglight", m_agreement) : nullptr;
    m_txtAgreement = FindUnder("txtAgreement");
    // Without this light IsTermsAccepted stays false, so no login button reacts to a click.
    if (!m_agreementLight)
        LOG_E("login screen: the terms light is missing");
    // The terms start out accepted, since the light's visibility is the acceptance itself.
    SetClipVisible(m_agreementLight, true);
    // The last frame is where ToggleTerms lets the light's animation stop, so the start looks the
    // same as a finished switch-on. Ten frames give frame 9; a clip reporting none gives 0 instead
    // of -1.
    if (m_agreementLight)
        m_agreementLight->goto_frame(std::max(0, m_agreementLight->get_frame_count() - 1));
    // Hidden through the flag because Show(false) would also clear g_bConnecting and switch the
    // indicator off.
    if (m_pDlgChr)
        m_pDlgChr->m_visible = false;
    return true;
}

void DlgLoginNew::_InitText()
{
    if (m_txtTip)
        SetText(m_txtTip, MenuText(kLoginTipText));
    if (m_txtInfo) {
        // The reward is looked up just for the variant that prints it; the Sina one has a fixed
        // text.
        const std::string info = ChineseRegionVariant()
                                     ? MenuText(kLoginInfoChinaText)
                                     : FillText(MenuText(kLoginInfoRewardText), {RewardTextOfInvitation()}, 256);
        SetText(m_txtInfo, info.c_str());
    }
    for (int i = 0; i < LOGIN_BUTTON_COUNT; ++i)
        if (m_buttonTexts[i])
            SetText(m_buttonTexts[i], MenuText(kLoginButtonTexts[i]));
    // A language other than 8 or 0 hides both pictures.
    SetClipVisible(m_deluxeCn, CurrentLanguage() == kLoginChineseLanguage);
    SetClipVisible(m_deluxeEn, CurrentLanguage() == kEnglishLanguage);
    if (m_txtAgreement)
        SetText(m_txtAgreement, MenuText(kAgreementText));
}

void DlgLoginNew::Show(bool show)
{
    if (show) {
        // Read afresh at each showing. The Sina variant offers the first two social buttons, the
        // other one the third; the quick and old-user buttons are left alone.
        const bool china = ChineseRegionVariant();
        SetClipVisible(m_loginButtons[BTN_SNS_3], !china);
        SetClipVisible(m_loginButtons[BTN_SNS_1], china);
        SetClipVisible(m_loginButtons[BTN_SNS_2], china);
        _InitText();
        // Showing the screen closes the mode panel, so ShowChooseLoginMode has to come after
        // Show(true) or its panel is hidden again.
        SetClipVisible(m_modePanel, false);
        DataFromServer::instance()->ClearAllTeams();
    } else {
        // Leaving the screen ends the connecting state; otherwise the welcome line would still
        // read as connecting at the next showing.
        g_bConnecting = false;
        DisplayIndicator(false, true);
    }
    DlgBase::Show(show);
}

void DlgLoginNew::Update(int ms)
{
    DlgBase::Update(ms);
    // The welcome box and the mode panel exclude each other, and the panel wins.
    if (IsChooseLoginModeShown()) {
        SetClipVisible(m_welcome, false);
        return;
    }
    SetClipVisible(m_welcome, true);
    CGameSession* session = CGameSession::s_instance.get();
    // Rebuilt on each update, so a changed user name or connecting flag shows without a notice
    // from elsewhere. With no session the name is empty and the line begins with the two spaces.
    std::string line = session ? session->m_client.GetCurUserName() : "";
    line += "  ";
    line += MenuText(g_bConnecting ? kWelcomeConnectingText : kWelcomeText);
    if (m_welcomeText)
        SetText(m_welcomeText, line.c_str());
    if (m_welcomeText01)
        SetText(m_welcomeText01, line.c_str());
}

bool DlgLoginNew::IsChooseLoginModeShown() const
{
    return m_modePanel && m_modePanel->m_visible;
}

bool DlgLoginNew::IsTermsAccepted() const
{
    return m_agreementLight && m_agreementLight->m_visible;
}

void DlgLoginNew::ShowChooseLoginMode()
{
    // The waits are cancelled only when the panel goes from hidden to shown; a repeated call
    // leaves newer waits running. CompAllCtlRAuto below runs either way.
    if (m_modePanel && !m_modePanel->m_visible) {
        m_modePanel->m_visible = true;
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelAll();
    }
    CompAllCtlRAuto(true);
}

void DlgLoginNew::CloseChooseLoginMode()
{
    // Once the flag is down, the next Update brings the welcome box back. The clean-up after it
    // runs even when the panel was already hidden.
    if (m_modePanel && m_modePanel->m_visible)
        m_modePanel->m_visible = false;
    DelelteAllCtlAndOthers(true, true);
}

bool DlgLoginNew::BackToLastDlg()
{
    // Reports true without closing anything: the screen and its panel stay as they are.
    return true;
}

void DlgLoginNew::OpenPortalPage(const char* page, const char* params)
{
    g_strReefGemPage = page;
    if (params)
        g_strReefGemParams = params;
    // Raised after the page and query are stored, so the request is complete by the time the flag
    // is set.
    g_showReefGemPlus = true;
}

bool DlgLoginNew::onClicked(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (!ch)
        return false;
    // The login buttons are matched only while the terms are accepted. The check box and the terms
    // text stay outside this test, so the player can still read the terms and accept them again.
    if (IsTermsAccepted())
        for (int i = 0; i < LOGIN_BUTTON_COUNT; ++i)
            if (ch == m_loginButtons[i]) {
                OnLoginButton(i);
                return true;
            }
    if (ch == m_agreement) {
        ToggleTerms();
        return true;
    }
    // The text is matched by cursor position, not by the clicked clip. A click without any clip
    // has already returned above and never gets here.
    if (m_txtAgreement && IsCursorOnChr(m_txtAgreement, controller, cursor)) {
        OpenPortalPage("terms_of_service", nullptr);
        return true;
    }
    return false;
}

void DlgLoginNew::OnLoginButton(int button)
{
    // Row 1 of the table holds the Sina and Tencent actions and belongs to the Chinese-region
    // variant; row 0 serves the others. The index must be a valid LoginButton, as it is not
    // checked here.
    const LoginAction& action = kLoginActions[ChineseRegionVariant() ? 1 : 0][button];
    // Logged before the attempt, so a login that fails to start is counted too.
    ReefgemPlusWebService::instance()->logAction(action.action);
    // Quick login has a null page in the table, so it must return before the OpenPortalPage call
    // at the end.
    if (button == BTN_QUICK) {
        if (InterruptMgr* interrupts = InterruptMgr::s_instance.get())
            interrupts->SetOverTimeUIWait(InterruptMgr::LOGIN_WAIT_ID, false);
        if (CGameSession* session = CGameSession::s_instance.get())
            session->StartSession("", _UserId(""), "", false);
        // With the panel hidden, IsChooseLoginModeShown turns false and the next Update shows the
        // welcome line again.
        SetClipVisible(m_modePanel, false);
        DelelteAllCtlAndOthers(true, true);
        return;
    }
    // In the Sina variant the first button has network 0. If that login starts, SNSLoginCallback
    // gets the outcome; if not, the same row opens login_with_sns with sns=sina. A network of -1
    // goes straight to the page.
    if (action.network >= 0 && TryToLoginSns(action.network, &DlgLoginNew::SNSLoginCallback, this))
        return;
    OpenPortalPage(action.page, action.params);
}

void DlgLoginNew::ToggleTerms()
{
    if (!m_agreementLight)
        return;
    if (m_agreementLight->m_visible) {
        m_agreementLight->m_visible = false;
        // Frame 2 exists only in clips with three frames or more; a button with fewer keeps its
        // frame, though its clicks are ignored all the same.
        for (fplayer::character* button : m_loginButtons)
            if (button && button->get_frame_count() >= 3)
                button->goto_frame(2);
        return;
    }
    m_agreementLight->m_visible = true;
    // Played once up to its last frame, where it stays.
    RoradeVO::GotoFrame(m_agreementLight, 0, true, std::max(0, m_agreementLight->get_frame_count() - 1));
    // Undoes the frame 2 set when the terms were switched off.
    for (fplayer::character* button : m_loginButtons)
        SetClipFrame(button, 0);
}

void DlgLoginNew::SNSLoginCallback(bool ok, int network, SnsLoginData* data, const std::string*, void*)
{
    // The last argument, the dialog passed by OnLoginButton, is not used. The callback works on
    // shared state alone and so does not depend on the dialog still existing.
    if (ok) {
        LoginGameWithSns(network, data);
        return;
    }
    for (const SnsFallback& fallback : kSnsFallbacks)
        if (fallback.network == network)
            OpenPortalPage("login_with_sns", fallback.params);
}

void DlgLoginNew::CallbackResumeUnfinishedGame(void* result)
{
    // The answer arrives as a pointer to int. Null or any answer but confirm leaves the unfinished
    // match untouched.
    if (!result || *static_cast<int*>(result) != InterruptMgr::ANSWER_CONFIRM)
        return;
    Game* game = Game::getInstance();
    if (!game)
        return;
    game->BackToGameStart(false);
    // A copy: the calls below may store a new unfinished game.
    const Game::st_Unfinished_Game_info unfinished = game->m_unfinishedGame;
    if (CGameSession* session = CGameSession::s_instance.get())
        session->m_client.ResumeUnfinishedGame(unfinished.game, unfinished.teams, unfinished.room.m_roomId);
    // ResumeForMatching runs before SetGameInfoEx is entered, so the tutorial flag and story level
    // of a found level are already set when the game info is stored.
    game->SetGameInfoEx(unfinished.game, ResumeForMatching(*game, unfinished.game));
    // Joined last, after the session and the game have been given the match's data; the join is
    // made even when there is no session.
    game->JoinCertainGameRoom("", unfinished.room.m_roomId, false, true);
}

void DlgLoginNew::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    int id = 0;
    for (fplayer::character* area : {m_splash, m_splashEn}) {
        if (area) {
            AddDisplayCallback(callback, area, id);
        }
        // Counted for a missing area as well, so m_splashEn keeps id 1 when m_splash is absent.
        // displayCallback tells the two areas apart by this id.
        ++id;
    }
}

void DlgLoginNew::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const bool chinese = CurrentLanguage() == kLoginChineseLanguage;
    // Language 8 draws in area 0 and every other language in area 1. For language 9, id 0 returns
    // here and id 1 draws splash_zh03.
    if ((id == 0) != chinese)
        return;
    IconMgr* icons = IconMgr::s_instance.get();
    RenderIcon* icon = icons ? icons->AddIcon(SplashOf(CurrentLanguage()), false) : nullptr;
    eng::video::IVideoDriver* driver = s_engDevice ? s_engDevice->getVideoDriver() : nullptr;
    // Any missing piece skips the picture for this draw; the next callback tries again.
    if (!icon || !icon->texture || !driver)
        return;
    // Without a colour the picture is drawn in opaque white, which leaves its own colours
    // unchanged. The one colour serves all four corners.
    const eng::video::SColor c = colour ? *colour : eng::video::SColor(255, 255, 255, 255);
    const eng::video::SColor colours[4] = {c, c, c, c};
    eng::video::C2DDriver::draw2DImage(driver, icon->texture, eng::core::rect<int>(x, y, x + w, y + h), icon->srcRect,
                                       nullptr, colours, false);
}
