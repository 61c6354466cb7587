#pragma once
// The local server's social events: a friend request's answer, and with an accepted one the
// events that follow it in the lobby (the friend comes online, says hello, and an expression
// announcement names both), from the scenario's "social.*" keys.
#include "LobbyAnswers.h"

#include <vector>

namespace localserver {

class FieldLog;

// CL_GET_FRIEND_LIST: the scenario's friends (no answer without any).
bool AnswerGetFriendList(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// CL_ADD_FRIEND: the user id and the black-list flag.
bool AnswerAddFriend(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// CL_DEL_FRIEND: the user id and the black-list flag; the removal is granted.
bool AnswerDelFriend(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// CL_CHAT: type, receiver, channel and text; the line comes back on its channel.
bool AnswerChat(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// After a login, the scenario's world line from another player, its horn line, its world horn
// (type 208 on channel 13) and flowers sent to the caller ("chat.*" keys; none by default).
void AppendChatAfterLogin(const Scenario& s, const LobbyUser& caller, std::vector<LobbyReply>& out);
// CL_ADD_FRIEND_BY_NAME: the name and the black-list flag; answered as an add of
// "social.named_friend_id" under that name.
bool AnswerAddFriendByName(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// TC_GET_RECOMMENDED_FRIEND: the user and the count (at most 50), answered with that many
// players named from "social.recommended_names".
bool AnswerRecommendedFriends(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
