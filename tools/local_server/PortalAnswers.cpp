#include "PortalAnswers.h"

#include "IapAnswers.h"
#include "MailAnswers.h"

#include "authoring/FileBytes.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace localserver {

namespace {

typedef Json::Value (*PortalData)(const Scenario&, const ServerAddress&, const HttpAsk&);

// The reefgems the player has bought so far, for the top-up tiers.
constexpr int kTopUpUserTotal = 320;
// The kit store's medal (a goods with a model).
constexpr int kTopUpMedalStore = 1104;
// The portal's refusal of a flower send below the level that may send.
constexpr int kFlowerLevelRefused = 20502;
// The longest notice list the portal sends.
constexpr int64_t kMostNotices = 30;
// The longest board the portal sends, as the client asks for at most 50 entries.
constexpr int64_t kMostBoardEntries = 50;

std::string PortalJson(int result, const Json::Value& data)
{
    Json::Value v(Json::objectValue);
    v["result"] = result;
    if (!data.isNull())
        v["data"] = data;
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

Json::Value Acknowledged(const Scenario&, const ServerAddress&, const HttpAsk&)
{
    return Json::Value(Json::nullValue);
}

std::string PortalBase(const ServerAddress& a)
{
    return "http://" + a.host + ":" + std::to_string(a.httpPort) + kPortalPath;
}

// What the client reads right after the lobby login; numbers and texts mixed, as the portal does.
Json::Value InitialData(const Scenario& s)
{
    Json::Value data(Json::objectValue);
    data["min_cache_time"] = 10;
    data["already_paid"] = "0";
    data["banner_rotation_enabled"] = 1;
    data["banner_rotation_seconds"] = "8";
    data["adwall_enable"] = 0;
    data["enable_china_union_pay"] = 0;
    data["has_email"] = int(s.Number("portal.has_email"));
    return data;
}

// One table per language code.
Json::Value StringTables()
{
    Json::Value data(Json::objectValue);
    data["en"]["VIP_CONDITION"] = "Top up 10 pearls to become a VIP";
    data["en"]["FIRST_TOPUP_AMOUNT"] = "10";
    data["zh"]["VIP_CONDITION"] = "VIP 10";
    return data;
}

Json::Value LeaderboardRewards(const Scenario& s);

// The outside channel's settings, the initial data, the string tables, the top-up and leaderboard
// rewards and the share texts; any other name is an empty configuration.
Json::Value Configuration(const Scenario& s, const ServerAddress& a, const HttpAsk& ask)
{
    const std::string name = QueryValue(ask.query, "name");
    Json::Value data(Json::objectValue);
    if (name == "vodere_info") {
        data["vodere_client_id"] = s.Text("portal.vodere_client_id");
        data["vodere_redirect_uri"] = PortalBase(a) + "api/vodere.php";
    } else if (name == "initial_data") {
        data = InitialData(s);
    } else if (name == "string_tables") {
        data = StringTables();
    } else if (name == "get_lb_rewards") {
        data = LeaderboardRewards(s);
    } else if (name == "share_text" || name == "daily_share_text") {
        data[name] = name == "share_text" ? "My reef, shot under water" : "A new day on the reef";
    } else if (name == "download_url" && !s.Text("portal.download_url").empty()) {
        data[name] = s.Text("portal.download_url");
    }
    return data;
}

// The news counts, or the notices (the first with the picture served below the portal, the
// second with one the portal lacks, the later ones with the first's; one of them with a banner).
Json::Value News(const Scenario& s, const ServerAddress& a, const HttpAsk& ask)
{
    if (QueryValue(ask.query, "action") == "get_count") {
        Json::Value data(Json::objectValue);
        data["notice_count"] = std::atoi(s.Text("portal.notice_count").c_str());
        data["message_count"] = s.Text("portal.message_count");
        return data;
    }
    // The list the notice board shows: none unless the scenario asks (a changed list opens the
    // board over the home screen); the second notice's picture is missing on the portal.
    Json::Value data(Json::arrayValue);
    const int64_t count = s.Number("portal.notices");
    Json::Value first(Json::objectValue);
    first["id"] = 1;
    first["time"] = "2026-12-01";
    first["title"] = "The reef opens";
    first["content"] = "Dive in.";
    first["image"] = PortalBase(a) + kNoticePicture;
    first["link"] = "";
    first["type"] = 1;
    Json::Value second(Json::objectValue);
    second["id"] = "2";
    second["time"] = "2026-12-02";
    second["title"] = "Mind the sharks";
    second["content"] = "They bite.";
    second["image"] = PortalBase(a) + kMissingNoticePicture;
    second["type"] = "0";
    if (count >= 1)
        data.append(first);
    if (count >= 2)
        data.append(second);
    for (int64_t n = 3; n <= std::min<int64_t>(count, kMostNotices); ++n) {
        Json::Value later(Json::objectValue);
        later["id"] = std::to_string(n);
        later["time"] = "2026-12-03";
        later["title"] = "Reef news " + std::to_string(n);
        later["content"] = "More news from the reef.";
        later["image"] = PortalBase(a) + kNoticePicture;
        later["type"] = 0;
        data.append(later);
    }
    const Json::Value::ArrayIndex banner = Json::Value::ArrayIndex(s.Number("portal.notice_banner") - 1);
    if (banner < data.size())
        data[banner]["banner"] = PortalBase(a) + kNoticePicture;
    return data;
}

// A field of the request: in the query, or in the form body of a post.
std::string AskValue(const HttpAsk& ask, const char* key)
{
    const std::string inQuery = QueryValue(ask.query, key);
    return inQuery.empty() ? QueryValue(ask.body, key) : inQuery;
}

std::string ActionOf(const HttpAsk& ask)
{
    return AskValue(ask, "action");
}

// One entry of a message board, left `daysAgo` days before now (whole days, so its date reads
// the same whenever it is shown).
Json::Value BoardEntry(int type, const char* id, const char* uid, const char* nickname, int daysAgo,
                       const char* content)
{
    Json::Value entry(Json::objectValue);
    entry["type"] = type;
    entry["id"] = id;
    entry["uid"] = uid;
    entry["nickname"] = nickname;
    entry["timestamp"] = std::to_string(int64_t(std::time(nullptr)) - int64_t(daysAgo) * 86400);
    entry["content"] = content;
    return entry;
}

// Visits and message boards: the player's own board holds three entries (a plain visit among
// them), or more older ones when the scenario asks, without greetings, any other board two
// entries with one new-year greeting left;
// reports, messages and deletes are taken.
Json::Value Visits(const Scenario& s, const ServerAddress&, const HttpAsk& ask)
{
    const std::string action = ActionOf(ask);
    Json::Value data(Json::objectValue);
    if (action == "get_unread_visits_count" || action == "get_recent_visits")
        data["new_count"] = 0;
    if (action == "get_recent_visits") {
        const bool own = AskValue(ask, "target_uid") == s.Text("lobby.user_id");
        Json::Value list(Json::arrayValue);
        if (own) {
            list.append(BoardEntry(0, "m1", "10002", "Coral", 2, "Lovely fish!"));
            list.append(BoardEntry(1, "v1", "10003", "Kelp", 3, ""));
            list.append(BoardEntry(0, "m2", "10004", "Pearl", 6, "See you in the arena"));
            // Older messages past the first page, as many as the scenario asks.
            const int64_t more = std::min<int64_t>(s.Number("portal.own_board_entries"), kMostBoardEntries) - 3;
            for (int64_t n = 1; n <= more; ++n) {
                const std::string id = "o" + std::to_string(n);
                const std::string name = "Diver " + std::to_string(n);
                list.append(BoardEntry(0, id.c_str(), "10005", name.c_str(), int(6 + n), "Hello from the deep"));
            }
        } else {
            list.append(BoardEntry(0, "m7", "10002", "Coral", 4, "Nice tank"));
            list.append(BoardEntry(1, "v7", "10004", "Pearl", 9, ""));
        }
        data["visit_list"] = list;
        data["new_year_greeting_info"]["enabled"] = !own;
        data["new_year_greeting_info"]["greeted"] = false;
        data["new_year_greeting_info"]["remain"] = own ? 0 : 1;
    }
    return data;
}

// The givers of a scenario list ("uid:nickname:count", comma-separated); a malformed entry is left out.
Json::Value FlowerGivers(const Scenario& s, const char* key)
{
    Json::Value givers(Json::arrayValue);
    std::stringstream list(s.Text(key));
    std::string entry;
    while (std::getline(list, entry, ',')) {
        const size_t first = entry.find(':'), second = first == std::string::npos ? first : entry.find(':', first + 1);
        if (second == std::string::npos || first == 0 || second == first + 1)
            continue;
        Json::Value giver(Json::objectValue);
        giver["uid"] = entry.substr(0, first);
        giver["nickname"] = entry.substr(first + 1, second - first - 1);
        giver["timestamp"] = "";
        giver["count"] = std::atoi(entry.c_str() + second + 1);
        givers.append(giver);
    }
    return givers;
}

// Flowers: six offers and the scenario's flower record; the sends answer in FlowerSend.
Json::Value Flowers(const Scenario& s, const ServerAddress&, const HttpAsk& ask)
{
    const std::string action = ActionOf(ask);
    if (action == "get_flower_list") {
        struct Offer {
            int count, moneyType, price;
        };
        static const Offer offers[] = {{1, 1, 10}, {9, 1, 80}, {99, 1, 800}, {1, 0, 500}, {9, 0, 4000}, {3, 2, 3}};
        Json::Value data(Json::arrayValue);
        for (size_t k = 0; k < std::size(offers); ++k) {
            Json::Value offer(Json::objectValue);
            offer["id"] = std::to_string(k + 1);
            offer["count"] = offers[k].count;
            offer["money_type"] = offers[k].moneyType;
            offer["price"] = offers[k].price;
            data.append(offer);
        }
        return data;
    }
    Json::Value data(Json::objectValue);
    if (action == "get_flower_info") {
        data["count"] = Json::Int64(s.Number("portal.flower_count"));
        data["count_in_this_week"] = Json::Int64(s.Number("portal.flower_week_count"));
        data["leaderboard_id"] = "charm";
        data["rank"] = 0;
        data["main_givers"] = FlowerGivers(s, "portal.flower_main_givers");
        data["recent_givers"] = FlowerGivers(s, "portal.flower_recent_givers");
    }
    return data;
}

// The free-currency list's guide: the portal's own recharge entry (the client leaves it out), an
// invite page inside the game, a disabled review, offer wall 3 and a share link for the browser.
Json::Value RechargeGuide(const Scenario&, const ServerAddress&, const HttpAsk&)
{
    struct GuideEntry {
        const char* type;
        int enabled, quantity, islink, external;
        const char* page;
        const char* params;
    };
    static const GuideEntry entries[] = {
        {"purchase", 1, 0, 0, 0, "", ""},
        {"invite", 1, 5, 1, 0, "invite", "from=guide"},
        {"review", 0, 0, 1, 0, "review", ""},
        {"offer3", 1, 20, 0, 0, "", ""},
        {"share", 1, 0, 1, 1, "share", "from=guide"},
    };
    Json::Value data(Json::arrayValue);
    for (const GuideEntry& e : entries) {
        Json::Value entry(Json::objectValue);
        entry["type"] = e.type;
        entry["enabled"] = e.enabled;
        entry["quantity"] = e.quantity;
        entry["islink"] = e.islink;
        entry["external"] = e.external;
        entry["url"] = "";
        entry["page"] = e.page;
        entry["params"] = e.params;
        data.append(entry);
    }
    return data;
}

// The guild logo catalogue: two logos, the second named only, below the portal's picture base.
Json::Value GuildLogos(const Scenario&, const ServerAddress& a, const HttpAsk&)
{
    Json::Value data(Json::objectValue);
    data["url_base"] = PortalBase(a) + kGuildLogoFolder;
    data["currency_type"] = 1;
    data["price"] = 100;
    Json::Value shark(Json::objectValue);
    shark["name"] = "shark";
    shark["url"] = PortalBase(a) + kGuildLogoFolder + "shark";
    Json::Value ray(Json::objectValue);
    ray["name"] = "ray";
    ray["url"] = "";
    data["logo_list"].append(shark);
    data["logo_list"].append(ray);
    return data;
}

// The top-up rewards: the first top-up and one tier still to earn.
Json::Value TopUpAward(const char* type, int id, int count)
{
    Json::Value award(Json::objectValue);
    award["type"] = type;
    award["id"] = id;
    award["count"] = count;
    return award;
}

Json::Value TopUpTier(int number, int status, const char* name, int quantity, std::vector<Json::Value> awards)
{
    Json::Value tier(Json::objectValue);
    tier["number"] = number;
    tier["status"] = status;
    tier["level"] = number;
    tier["name"] = name;
    tier["amount_rmb"] = std::to_string(quantity / 10);
    tier["amount_dollar"] = std::to_string(quantity / 60) + ".99";
    tier["quantity"] = quantity;
    tier["user_total_reefgem"] = kTopUpUserTotal;
    for (Json::Value& award : awards)
        tier["awards"].append(award);
    return tier;
}

// The top-up rewards: the first top-up gift (topped up, not claimed), a claimed tier, a reached
// one and one ahead, then `ahead` more tiers ahead. A claim takes the gift or every reached tier;
// the next answer shows them claimed (status 2).
Json::Value PayAwards(const PurchaseLedger& ledger, int ahead)
{
    Json::Value first(Json::objectValue);
    first["number"] = 0;
    first["status"] = ledger.Claimed("first") ? 2 : 1;
    first["amount"] = "6";
    first["amount_dollar"] = "0.99";
    first["reefgem_quantity"] = 60;
    for (const Json::Value& award : {TopUpAward("coin", 0, 100), TopUpAward("cash", 0, 1000), TopUpAward("key", 0, 2)})
        first["awards"].append(award);
    Json::Value data(Json::objectValue);
    data["pay_awards"].append(first);
    data["pay_awards"].append(TopUpTier(1, 2, "Shell", 100, {TopUpAward("pearl", 1, 100)}));
    data["pay_awards"].append(TopUpTier(2, ledger.Claimed("tiers") ? 2 : 1, "Pearl", 300,
                                        {TopUpAward("cash", 0, 500), TopUpAward("speaker", 0, 3)}));
    data["pay_awards"].append(
        TopUpTier(3, 0, "Coral", 1000, {TopUpAward("coin", 0, 200), TopUpAward("item", kTopUpMedalStore, 1)}));
    static const char* const kAheadNames[] = {"Kelp", "Lagoon", "Trench", "Abyss", "Atoll", "Delta", "Fjord", "Gulf"};
    for (int k = 0; k < ahead && k < int(std::size(kAheadNames)); ++k)
        data["pay_awards"].append(TopUpTier(4 + k, 0, kAheadNames[k], 2000 * (k + 1), {TopUpAward("coin", 0, 300)}));
    return data;
}

// The configuration names of the top-up rewards and their claims; false for any other.
bool TopUpRewards(const std::string& name, PurchaseLedger& ledger, int ahead, Json::Value& data)
{
    if (name == "fetch_first_pay_awards" || name == "fetch_pay_awards") {
        ledger.Claim(name == "fetch_pay_awards" ? "tiers" : "first");
        data = Json::Value(Json::objectValue);
        data["status"] = 2;
        return true;
    }
    if (name != "pay_awards2")
        return false;
    data = PayAwards(ledger, ahead);
    return true;
}

// The leaderboard rewards: this week's of the boards of "portal.lb_boards", by the rank rules of
// "portal.lb_rules" ("type:value:reward type:quantity", comma-separated).
Json::Value LeaderboardRewards(const Scenario& s)
{
    Json::Value data(Json::objectValue);
    data["lb_end_time"] = 1893456000;
    data["lb_rewards"] = Json::Value(Json::arrayValue);
    const std::vector<std::vector<int64_t>> boards = ScenarioList(s, "portal.lb_boards", ':');
    if (boards.empty())
        return data;
    Json::Value reward(Json::objectValue);
    reward["lb_ids"] = Json::Value(Json::arrayValue);
    for (const std::vector<int64_t>& board : boards)
        if (board.size() == 1)
            reward["lb_ids"].append(Json::Int64(board[0]));
    reward["is_last_week"] = false;
    reward["rules"] = Json::Value(Json::arrayValue);
    for (const std::vector<int64_t>& r : ScenarioList(s, "portal.lb_rules", ':')) {
        if (r.size() != 4)
            continue;
        Json::Value rule(Json::objectValue);
        rule["type"] = Json::Int64(r[0]);
        rule["value"] = Json::Int64(r[1]);
        Json::Value item(Json::objectValue);
        item["type"] = Json::Int64(r[2]);
        item["id"] = 0;
        item["quantity"] = Json::Int64(r[3]);
        rule["rewards"] = Json::Value(Json::arrayValue);
        rule["rewards"].append(item);
        reward["rules"].append(rule);
    }
    data["lb_rewards"].append(reward);
    return data;
}

// Account edits: every one is taken.
Json::Value AccountEdit(const Scenario&, const ServerAddress&, const HttpAsk&)
{
    return Json::Value(Json::nullValue);
}

// A microblog login names the account by the network's id and token.
bool SocialLogin(const HttpAsk& ask)
{
    const std::string method = QueryValue(ask.query, "login_method");
    if (method == "sina_weibo")
        return !QueryValue(ask.query, "sns_id").empty() && !QueryValue(ask.query, "sns_access_token").empty();
    if (method == "tencent_weibo")
        return !QueryValue(ask.query, "sns_openid").empty() && !QueryValue(ask.query, "sns_token").empty();
    return false;
}

// The outside channel's code exchange (the channel's login data and the lobby account), or a
// microblog login (the lobby account).
Json::Value Login(const Scenario& s, const ServerAddress&, const HttpAsk& ask)
{
    Json::Value data(Json::objectValue);
    if (SocialLogin(ask)) {
        data["uid"] = s.Text("lobby.user_id");
        data["password"] = s.Text("lobby.secret");
        return data;
    }
    if (QueryValue(ask.query, "login_method") != "vodere" || QueryValue(ask.query, "isg_code").empty())
        return Json::Value(Json::nullValue);
    data["vodere_uid"] = s.Text("lobby.user_id");
    data["vodere_key"] = s.Text("portal.vodere_key");
    data["vodere_user_type"] = "1";
    data["uid"] = s.Text("lobby.user_id");
    data["password"] = s.Text("lobby.secret");
    return data;
}

struct PortalRoute {
    const char* script;
    PortalData data;
};

const PortalRoute kPortalRoutes[] = {
    {"api/register_device.php", &Acknowledged},
    {"api/log_action.php", &Acknowledged},
    {"api/get_config.php", &Configuration},
    {"api/login.php", &Login},
    {"api/news.php", &News},
    {"api/account.php", &AccountEdit},
    {"api/visit.php", &Visits},
    {"api/mail.php", &AnswerMail},
    {"api/flower.php", &Flowers},
    {"api/recharge_guide.php", &RechargeGuide},
    {"api/guild_logo.php", &GuildLogos},
    // The store's log lines are only logged (the server's log shows the body).
    {"api/log.php", &Acknowledged},
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string Decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int hi = i + 2 < text.size() && text[i] == '%' ? HexDigit(text[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigit(text[i + 2]) : -1;
        if (lo >= 0) {
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

} // namespace

std::string QueryValue(const std::string& query, const std::string& key)
{
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key)
            return eq == std::string::npos ? "" : Decoded(pair.substr(eq + 1));
        at = end + 1;
    }
    return "";
}

bool IsPortalPath(const std::string& path)
{
    return path.compare(0, std::string(kPortalPath).size(), kPortalPath) == 0;
}

HttpAnswer AnswerPortal(const Scenario& scenario, const ServerAddress& address, const HttpAsk& ask,
                        PurchaseLedger* ledger)
{
    const std::string script = ask.path.substr(std::string(kPortalPath).size());
    // Portal pages: a plain page (the log shows which was asked for).
    if (script == kPurchaseScript)
        return AnswerPurchaseApi(scenario, ask, ledger);
    if (script == "api/show.php")
        return {200, "text/html", "<html><body>" + QueryValue(ask.query, "page") + "</body></html>"};
    if (script == kNoticePicture) {
        // The content kit writes the picture; a server started without its folder has none.
        const std::string picture =
            address.portalDir.empty() ? "" : authoring::ReadFileBytes(address.portalDir + "/" + kNoticePicture);
        if (picture.empty())
            return {404, "text/plain", "no notice picture: no portal folder with " + std::string(kNoticePicture) + "\n"};
        return {200, "image/png", picture};
    }
    if (script.rfind(kGuildLogoFolder, 0) == 0) {
        // The guild logos the catalogue names: a name of letters, digits and '_' from the folder.
        const std::string name = script.substr(std::string(kGuildLogoFolder).size());
        const bool plain = !name.empty() && name.size() <= 32 &&
                           std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
        const std::string picture = plain && !address.portalDir.empty()
                                        ? authoring::ReadFileBytes(address.portalDir + "/" + kGuildLogoFolder + name + ".png")
                                        : "";
        if (picture.empty())
            return {404, "text/plain", "no guild logo \"" + name + "\"\n"};
        return {200, "image/png", picture};
    }
    if (script == "api/get_config.php") {
        PurchaseLedger scratch; // without the server's ledger a claim lasts for this answer
        Json::Value data;
        const int ahead = int(scenario.Number("portal.topup_tiers_ahead"));
        if (TopUpRewards(QueryValue(ask.query, "name"), ledger ? *ledger : scratch, ahead, data))
            return {200, "application/json", PortalJson(0, data)};
    }
    if (script == "api/flower.php" && ActionOf(ask) == "send_flower") {
        const int result = int(scenario.Number("portal.flower_result"));
        Json::Value data(Json::nullValue);
        if (result == kFlowerLevelRefused)
            data["level_limit"] = Json::Int64(scenario.Number("portal.flower_level_limit"));
        return {200, "application/json", PortalJson(result, data)};
    }
    for (const PortalRoute& r : kPortalRoutes) {
        if (script != r.script)
            continue;
        const Json::Value data = r.data(scenario, address, ask);
        const bool refused = r.data == &Login && data.isNull();
        return {200, "application/json", PortalJson(refused ? 1 : 0, data)};
    }
    return {404, "text/plain", "no such portal script: " + script + "\n"};
}

} // namespace localserver
