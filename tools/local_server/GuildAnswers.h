#pragma once
// The lobby's guild service: the guild list by pages with a name filter, a guild's details with
// its members, the current user's guild applications and their count, and the guild operations
// (applying, approving, the announcement and the logo), each answered by its guild notice.
#include "LobbyAnswers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

bool AnswerGuildList(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerGuildDetail(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerGuildApplications(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerGuildApplicationCount(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerGuildOperate(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

// The lobby's push of a newly founded guild to its founder: the guild record (level 1, the
// founder named) and its one member, the founder as its master.
LobbyReply FoundedGuildPush(uint32_t guildId, const std::string& name, const std::string& founderId,
                            const std::string& founderName);

} // namespace localserver
