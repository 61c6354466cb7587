#include "AccountItemAnswers.h"

#include "GameRequestTable.h"
#include "GameServerAnswers.h"
#include "RequestFields.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The success byte of the item requests ("account.item_result").
uint8_t ItemResult(const Scenario& s)
{
    return uint8_t(s.Number("account.item_result"));
}

// The result, then on success the fish's new look (its record as the fish list has it).
bool EquipAccountItems(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").U32("value");
    const uint32_t fish = uint32_t(f.LastNumber());
    f.I64("item").U32("slot").U8("equip");
    if (!f.Ok())
        return false;
    out.push_back({91, LobbyBody().U8(ItemResult(s)).bytes()});
    LobbyBody look;
    if (ItemResult(s) != 0 && WriteServedFishLook(s, fish, look))
        out.push_back({92, look.bytes()});
    return true;
}

// The capacity grows by what was bought, from the scenario's and then from the last one.
bool AddAquariumCapacity(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").I32("kind").I32("price").I32("added");
    if (!f.Ok())
        return false;
    if (client.aquariumCapacity < 0)
        client.aquariumCapacity = int32_t(s.Number("account.capacity"));
    // A request's amount is anything a client sends: the sum is held to the field's range.
    const int64_t grown = int64_t(client.aquariumCapacity) + int64_t(int32_t(f.LastNumber()));
    client.aquariumCapacity = int32_t(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
    out.push_back({97, LobbyBody().U8(1).I32(0).I32(client.aquariumCapacity).I32(0).bytes()});
    return true;
}

bool DeleteAccountItem(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("item");
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.U8(ItemResult(s));
    if (ItemResult(s) != 0)
        b.UserId(client.userId).I32(int32_t(f.LastNumber()));
    out.push_back({124, b.bytes()});
    return true;
}

bool UseAccountItems(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").U32("item");
    if (!f.Ok())
        return false;
    out.push_back({142, LobbyBody().U8(ItemResult(s)).bytes()});
    return true;
}

// The special item the member takes into its next match, told back to it.
bool SelectAccountItems(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    const std::string user = f.LastText();
    f.U32("item");
    if (!f.Ok())
        return false;
    out.push_back({144, LobbyBody().UserId(user).I32(int32_t(f.LastNumber())).bytes()});
    return true;
}

// The guild's upgrade activity ("account.guild_activity": "key:value").
bool GetGuildUpgradeActivity(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const std::vector<std::vector<int64_t>> pairs = ScenarioList(s, "account.guild_activity", ':');
    LobbyBody b;
    b.U32(uint32_t(pairs.size()));
    for (const std::vector<int64_t>& p : pairs)
        b.I32(int32_t(p[0])).I32(p.size() > 1 ? int32_t(p[1]) : 0);
    out.push_back({146, b.bytes()});
    return true;
}

// An item or a store's goods given to another player.
bool SendAccountItem(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("kind").U32("id");
    const int32_t id = int32_t(f.LastNumber());
    f.U32("gift").UserId("to");
    const std::string to = f.LastText();
    f.Str("first").Str("second").I32("language").I32("list").U32("discount").U32("extra").U32("one").U8("flag");
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.U8(ItemResult(s));
    if (ItemResult(s) != 0)
        b.UserId(to).I32(id);
    out.push_back({152, b.bytes()});
    return true;
}

bool UseProductSkill(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("skill");
    if (!f.Ok())
        return false;
    out.push_back({167, LobbyBody().U8(ItemResult(s)).I32(int32_t(s.Number("account.product_value"))).bytes()});
    return true;
}

const GameRequestRow kItemRequests[] = {
    {90, "EQUIP_ACCOUNT_ITEMS", &EquipAccountItems},
    {96, "ADD_AQUARIUM_CAPACITY", &AddAquariumCapacity},
    {123, "DELETE_ACCOUNT_ITEM", &DeleteAccountItem},
    {141, "USE_ACCOUNT_ITEMS", &UseAccountItems},
    {143, "SELECT_ACCOUNT_ITEMS", &SelectAccountItems},
    {145, "GET_GUILD_UPGRADE_ACTIVITY", &GetGuildUpgradeActivity},
    {151, "SEND_ACCOUNT_ITEM", &SendAccountItem},
    {166, "USE_PRODUCT_SKILL", &UseProductSkill},
};

} // namespace

LobbyOutcome AnswerAccountItems(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kItemRequests, s, client, opcode, body);
}

} // namespace localserver
