// The mode screens' purchases: a passport ends its wait and completes the newcomer task the menus
// find waiting on its mode.
#include "Game/game/Game.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/UIWaitMgr.h"
#include "support/ModePurchasesFixture.h"
#include "support/NewcomerTasks.h"
#include "support/PacketRecordWriter.h"

#include <gtest/gtest.h>

namespace modepurchases {

using testkit::BodyWriter;

class ModePurchasesTest : public testkit::ModePurchasesFixture {
protected:
    void SetUp() override
    {
        ModePurchasesFixture::SetUp();
        UIWaitMgr::newInstance();
    }
    void TearDown() override
    {
        testkit::DropSingleton<UIWaitMgr>();
        newcomer.Clear(game);
        ModePurchasesFixture::TearDown();
    }

    testkit::NewcomerTasks newcomer;
};

TEST_F(ModePurchasesTest, APassportCompletesTheNewcomerTaskOfItsModeOnce)
{
    UIWaitMgr::instance()->StartWait(140, 30000, "", nullptr, nullptr, nullptr, nullptr, false);
    Receive(140, BodyWriter().i32(33).u8(1).str());
    EXPECT_FALSE(UIWaitMgr::instance()->IsWaiting(140));
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(103, sent[0].code);
    EXPECT_EQ(BodyWriter().u32(715).str(), sent[0].body);
    // Mode 9 waits on no task; a task already done is not completed again.
    sent.clear();
    Receive(140, BodyWriter().i32(9).u8(1).str());
    newcomer.Complete(*game, 715);
    Receive(140, BodyWriter().i32(33).u8(1).str());
    EXPECT_TRUE(sent.empty());
}

} // namespace modepurchases
