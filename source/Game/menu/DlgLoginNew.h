#pragma once
// The lobby's start screen: the splash, the welcome line while the lobby login runs, and, for
// a device without login data, the login-mode panel (quick login, old-user page, social
// logins with their page fall-backs) behind the terms check box. It also answers the
// session's question whether to resume an unfinished match.
#include "Game/menu/DlgBase.h"

#include <string>

struct SnsLoginData;

class DlgLoginNew : public DlgBase {
public:
    // The login buttons in registration order.
    enum LoginButton { BTN_SNS_1, BTN_SNS_2, BTN_SNS_3, BTN_QUICK, BTN_OLD_USER, LOGIN_BUTTON_COUNT };

    DlgLoginNew(BaseMenu* menu, const char* clipName);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    void Update(int ms) override;
    bool onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return false; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onButtonReleasedOutside(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override
    {
        return true;
    }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    void Release() override { m_pDlgChr = nullptr; }
    bool BackToLastDlg() override;
    void RegisterDisplayCallback(SwfDisplayCallback callback) override;
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour) override;

    void ShowChooseLoginMode();
    void CloseChooseLoginMode();
    static void SNSLoginCallback(bool ok, int network, SnsLoginData* data, const std::string* error, void* self);
    void CallbackResumeUnfinishedGame(void* result);

    bool IsChooseLoginModeShown() const;
    bool IsTermsAccepted() const;
    fplayer::character* GetLoginButton(int i) const { return i >= 0 && i < LOGIN_BUTTON_COUNT ? m_loginButtons[i] : nullptr; }
    // The splash picture of a language index (and sale channel).
    static const char* SplashOf(int language);

private:
    void OnLoginButton(int button);
    void ToggleTerms();
    // Asks the shell to open a portal page; params null keeps the current query text.
    static void OpenPortalPage(const char* page, const char* params);

    fplayer::character* m_loginButtons[LOGIN_BUTTON_COUNT] = {};
    fplayer::character* m_buttonTexts[LOGIN_BUTTON_COUNT] = {};
    fplayer::character* m_splash = nullptr;
    fplayer::character* m_splashEn = nullptr;
    fplayer::character* m_welcome = nullptr;
    fplayer::character* m_welcomeText = nullptr;
    fplayer::character* m_welcomeText01 = nullptr;
    fplayer::character* m_modePanel = nullptr;
    fplayer::character* m_txtTip = nullptr;
    fplayer::character* m_txtInfo = nullptr;
    fplayer::character* m_agreement = nullptr;
    fplayer::character* m_agreementLight = nullptr;
    fplayer::character* m_txtAgreement = nullptr;
    fplayer::character* m_bg01 = nullptr;
    fplayer::character* m_deluxe = nullptr;
    fplayer::character* m_deluxeCn = nullptr;
    fplayer::character* m_deluxeEn = nullptr;
};
