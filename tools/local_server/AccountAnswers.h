#pragma once
// The local server's account on the game service: the account record and VIP state sent after a
// fish list, and the answers to the account's requests (items, tasks, achievement locks, profile,
// store goods and purchases, contests), all from the scenario's "account.*" and "store.*" keys.
// A room member other than the client gets its own record and items when it shares the game room.
#include "LobbyAnswers.h"
#include "authoring/LobbyBody.h"

#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

struct GameClient;

class PurchaseLedger;

// What the service sends of the user's account after its fish list: the account record (its
// level the one the played matches of `ledger`, when given, grew), then the VIP state when the
// account is a VIP. Nothing when the scenario turns the record off.
void AccountAfterFishList(const Scenario& s, const std::string& userId, std::vector<LobbyReply>& out,
                          const PurchaseLedger* ledger = nullptr);

// The second room member's account record and items (the scenario's "account.other_*" keys).
void OtherMemberAccount(const Scenario& s, const std::string& userId, std::vector<LobbyReply>& out);
// The record of a further member of the game room: the second member's figures in its own seat and
// team, without items.
void ExtraMemberAccount(const Scenario& s, const std::string& userId, int32_t seat, int32_t team,
                        std::vector<LobbyReply>& out);

// The record of the store of that id among the shop's goods ("store.goods": "tab:id:item:
// amount:price:premium[:kind[:flags]]", comma-separated); false when there is none. Its name text
// is its id's.
// Spends gold (else reefgems) of the connection's account and reports the money left.
void ChargeMoney(const Scenario& s, GameClient& client, const std::string& userId, bool gold, int64_t price,
                 std::vector<LobbyReply>& out);
bool WriteStoreRecord(const Scenario& s, uint32_t id, authoring::LobbyBody& b);

// A reward block: the first slot holds the store `goods` of the shop's goods (nothing when 0 or
// unknown), the other slots no goods.
void WriteRewardBlock(const Scenario& s, uint32_t goods, authoring::LobbyBody& b);

// The state bytes of an achievement: done or not, and when done whether its reward was taken.
void WriteAchievementState(bool done, bool taken, authoring::LobbyBody& b);

// The task state (105) of the client's account: the whole list, or the progress of its groups;
// what the account completed and claimed in this run counts.
LobbyReply AccountTaskState(const Scenario& s, const GameClient& client, bool full);

// The answer to one of the account's requests; named "unknown" when `opcode` is none of them.
LobbyOutcome AnswerAccount(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
