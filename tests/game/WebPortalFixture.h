#pragma once
// A web-portal client against a responder playing the portal, with the game thread's queue pumped
// by the test and a clock the test sets.
#include "Game/Network/CGameSession.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "support/EnvGuard.h"
#include "support/GameThreadQueue.h"
#include "support/PortalResponder.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace webportal {

// The seconds the portal client reads, set by the tests.
inline int32_t g_now = 1000000;
inline int32_t TestNow()
{
    return g_now;
}


template <class T>
void DropPortalInstance()
{
    if (T* p = T::s_instance.get()) {
        T::s_instance = nullptr;
        delete p;
    }
}

class WebPortalTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC+2", 1);
        tzset();
        savedGgi = g_ggi.c_str();
        savedVersion = g_version.c_str();
        savedRegion = _app_lobby_region;
        savedMachine = vkrn::GetMachineName();
        g_ggi = "1001";
        g_version = "1.2.3";
        _app_lobby_region = "us";
        vkrn::SetMachineName("Reef Box");
        portal.PointLobbyHere();
        session = CGameSession::newInstance();
        web = ReefgemPlusWebService::newInstance();
        g_now = 1000000;
        web->SetClock(&TestNow);
    }
    void TearDown() override
    {
        DropPortalInstance<ReefgemPlusWebService>();
        DropPortalInstance<CGameSession>();
        g_ggi = savedGgi.c_str();
        g_version = savedVersion.c_str();
        _app_lobby_region = savedRegion;
        vkrn::SetMachineName(savedMachine.c_str());
        tzset();
    }
    // The common keys after the extra query, for this fixture's device.
    std::string Tail() const
    {
        return "&webhost=reefgem&udid=&lang=en&salechann=" + _app_sale_channel + "&paychann=" + _iap_pay_channel +
               "&dtype=Reef%20Box&tz=120&region=us";
    }

    testkit::EnvGuard tz{"TZ"};
    testkit::ClientEnv env{1};
    testkit::GameThreadQueue gameThread;
    testkit::PortalResponder portal;
    std::string savedGgi, savedVersion, savedRegion, savedMachine;
    CGameSession* session = nullptr;
    ReefgemPlusWebService* web = nullptr;
};

} // namespace webportal
