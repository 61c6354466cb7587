#pragma once
// The portal's mail script: a mailbox per account and server, whose counters, flags and taken
// attachments change with the player's requests.
#include "HttpAnswers.h"
#include "HttpRequestReader.h"
#include "Scenario.h"

#include <json/value.h>

namespace localserver {

// The "data" of an "api/mail.php" answer (an array for the recent contacts).
Json::Value AnswerMail(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask);

} // namespace localserver
