#pragma once
// An outside login channel: the release region "tw" logs in through an operator's login page
// whose code the portal exchanges for the player's platform credentials.
#include <string>

class Channel {
public:
    virtual ~Channel() = default;
    virtual void login() {}
    virtual void logout() {}
    virtual void update() = 0;
    virtual void onGameSessionLoginSuccess() = 0;
};

class ChannelVODere : public Channel {
public:
    // The channel's name for its login data kept on the device.
    static constexpr const char* kLoginDataName = "vodere";
    // The outside channel's login server (its pages are outside this client).
    static constexpr const char* kLoginServer = "https://login.vodere.net";
    static constexpr const char* kDefaultRedirect = "http://plus.reefgem.net/plus/api/vodere.php";
    static constexpr const char* kDefaultClientId = "4820395716628403571";

    using Channel::login;
    void update() override {}
    void onGameSessionLoginSuccess() override {}
    // Opens the channel's login page (first login, or relogin with the stored key).
    void getCode();
    // Exchanges the page's code for the platform credentials and keeps them; false on failure.
    bool login(const std::string& code);
    void removeLocalInfo() {}

    // The login page's address for the stored key (empty: first login) and a fresh password.
    static std::string PageAddress(const std::string& clientId, const std::string& redirect, const std::string& key,
                                   const std::string& password);
};

extern ChannelVODere* g_pChannel;
