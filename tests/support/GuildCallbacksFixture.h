#pragma once
// The guild callbacks' tests start from a game and a session as "Me" (10001, title 2) with Bob
// (20002, title 1) in the current guild, and the guild texts the lines and notices fill.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "support/DropSingleton.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace guildcallbacks {

class GuildCallbacksFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        session->m_client.GetCurUser().m_name = "Me";
        Member("10001", "Me", 2);
        Member("20002", "B\x12ob", 1);
    }
    void TearDown() override
    {
        testkit::DropSingleton<CGameSession>();
        delete game;
    }
    // A member of the current guild, with a title.
    void Member(const char* id, const char* name, uint32_t title)
    {
        UserInfoBasic basic;
        basic.m_name = name;
        vkrn::User* user = session->m_client.GetUserCache().UpdateUser(_UserId(id), basic);
        if (_UserId(id) == session->m_client.GetCurUser().m_userId)
            user = &session->m_client.GetCurUser();
        GUILD_MEMBER member;
        member.id = id;
        member.title = title;
        user->UpdateMemberInfo(member);
        session->m_client.GuildMembers().insert(_UserId(id));
    }
    void Notify(int result, const char* op, int kind, const char* target, int a = 0, int b = 0,
                const char* text = "")
    {
        session->OnGuildNotify(result, _UserId(op), GUILD_OPERATE_TYPE(kind), _UserId(target), a, b, text);
    }

    testkit::UiStrings strings{1200, {{989, "%s is now %s"}, {990, "%s fell to %s"}, {959, "Master"},
                                      {960, "Elder"},        {961, "Member"},       {962, "Novice"},
                                      {992, "refused: %s"},  {999, "join %s?"},     {963, "welcome to %s"},
                                      {978, "needs %d stones"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
};

} // namespace guildcallbacks
