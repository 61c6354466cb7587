// The local server's readers of what a client sends: the HTTP request reader fed in two
// pieces, and every lobby and game-service request of the answer tables read from a body. The
// first byte picks the request, the second where the HTTP request is cut and (its top bit)
// whether the game service plays its match, one under way.
#include "authoring/LobbyBody.h"
#include "driver/Seeds.h"
#include "local_server/DownloadAnswers.h"
#include "local_server/GameServerAnswers.h"
#include "local_server/HttpAnswers.h"
#include "local_server/HttpRequestReader.h"
#include "local_server/LobbyAnswers.h"
#include "local_server/MatchPlayAnswers.h"
#include "local_server/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FuzzedRequest {
    uint16_t code;
    bool game; // a request to the game service
};

const FuzzedRequest kFuzzedRequests[] = {
    {0x1203, false}, {0x1211, false}, {0x1212, false}, {0x1213, false}, {0x1214, false}, {0x1299, false},
    {0x1232, false}, {0x1234, false}, {0x1235, false}, {0x1303, true},  {0x1304, true},  {0x1305, true},
    {37, true},      {39, true},      {41, true},      {44, true},      {5, true},      {0x1222, false},
    {0x1223, false}, {2410, true},    {2383, true},    {336, true},     {340, true},     {2375, true},
    {2377, true},    {2386, true},    {2392, true},    {2401, true},    {2403, true},    {2424, true},
    {2406, true},    {0x1431, false}, {0x1432, false}, {0x1422, false},
    // The account's requests.
    {84, true},      {86, true},      {88, true},      {104, true},     {119, true},     {127, true},
    {161, true},     {246, true},
    // The account's progress and item requests.
    {90, true},      {96, true},      {103, true},     {107, true},     {123, true},     {129, true},
    {132, true},     {139, true},     {141, true},     {143, true},     {145, true},     {151, true},
    {166, true},     {191, true},     {243, true},
    // The lottery's requests.
    {112, true},     {114, true},     {149, true},     {231, true},
    // The answer to a marriage proposal.
    {210, true},
    // The user and guild records.
    {0x1281, false}, {0x1282, false},
    // The friends' room search.
    {0x1236, false},
    // The game names, the leaderboard list and the clock report.
    {0x1252, false}, {0x1441, false}, {0x3110, true},
    // The match's ready, pause and turn.
    {2413, true},    {2419, true},    {338, true},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const localserver::Scenario scripted;
    // The second byte's top bit plays the match instead of the script, with a match under way.
    static const localserver::Scenario played = [] {
        localserver::Scenario s;
        std::string error;
        s.SetLine("match.played = 1", error);
        return s;
    }();
    const bool playing = (data[1] & 0x80) != 0;
    const localserver::Scenario& scenario = playing ? played : scripted;
    const FuzzedRequest& request = kFuzzedRequests[data[0] % (sizeof kFuzzedRequests / sizeof kFuzzedRequests[0])];
    const std::vector<uint8_t> body(data + 2, data + size);
    localserver::GameClient client;
    if (playing) {
        client.played = std::make_shared<localserver::PlayedMatch>(localserver::PlayedMatchRules(played, client));
        std::vector<localserver::LobbyReply> ignored;
        client.played->Advance(3000, ignored);
    }
    // Every other user is connected, so that invitations and answers are passed on.
    localserver::LobbyUser caller, peer{"coral", 1, "10002", "Coral"};
    const localserver::LobbyDirectory everybody = [&peer](const std::string&) { return &peer; };
    const localserver::ServerAddress address{.host = "127.0.0.1", .httpPort = 1, .lobbyPort = 2, .gamePort = 3};
    const localserver::LobbyOutcome outcome =
        request.game ? localserver::AnswerGame(scenario, client, request.code, body)
                     : localserver::AnswerLobby(scenario, caller, everybody, request.code, body, address);
    if (outcome.malformed && (!outcome.replies.empty() || !outcome.relays.empty()))
        __builtin_trap();

    const char* text = reinterpret_cast<const char*>(data + 2);
    const size_t n = size - 2, cut = n ? data[1] % (n + 1) : 0;
    localserver::HttpRequestReader reader;
    localserver::HttpRequestReader::State state = reader.Feed(text, cut);
    if (state == localserver::HttpRequestReader::State::NeedMore)
        state = reader.Feed(text + cut, n - cut);
    if (state == localserver::HttpRequestReader::State::Done) {
        const localserver::HttpAnswer answer = localserver::AnswerHttp(scenario, {}, reader.Ask());
        if (reader.Ask().body.size() > localserver::HttpRequestReader::kMaxBody || answer.status == 0)
            __builtin_trap();
        // The download service over an empty directory: lists, names and ranges as sent.
        static localserver::DownloadService downloads;
        std::string note;
        if (localserver::DownloadService::Serves(reader.Ask()) &&
            downloads.Answer(scenario, {}, reader.Ask(), note).compare(0, 9, "HTTP/1.1 ") != 0)
            __builtin_trap();
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    auto lobby = [](uint8_t pick, const authoring::LobbyBody& body) {
        const std::vector<uint8_t>& b = body.bytes();
        return std::string(1, char(pick)) + std::string(1, '\0') + std::string(b.begin(), b.end());
    };
    seeds.push_back(lobby(1, authoring::LobbyBody().Str("SN").Str("EN").U32(1001).Str("").Str("").I64(0).U8(5).Str(
                                 "unknown").Str("00:11")));
    seeds.push_back(lobby(2, authoring::LobbyBody().Str("").UserId("10001").U32(1001).Str("1.2.3").U8(5)));
    seeds.push_back(lobby(8, authoring::LobbyBody().U32(0).U32(1).U32(1).U8(1).U8(1).I32(2).Str("").U32(30).U32(0)));
    seeds.push_back(lobby(6, authoring::LobbyBody().U32(70).U8(0).U8(0).U32(0)));
    seeds.push_back(lobby(9, authoring::LobbyBody().UserId("10001").Str("key").I32(80).Str("1.2.3").Str("EN")));
    seeds.push_back(lobby(13, authoring::LobbyBody().I64(0x480A00000005LL)));
    seeds.push_back(lobby(15, authoring::LobbyBody().U16(1).U8(0).U8(0)));
    seeds.push_back(lobby(17, authoring::LobbyBody().U32(80).UserId("10002").Str("16,4")));
    seeds.push_back(lobby(18, authoring::LobbyBody().UserId("10001").U8(1)));
    // Team invitations carry records passed on unread, each led by its end in the body.
    const std::vector<uint8_t> member = authoring::LobbyBody().UserId("10001").Str("Diver").U32(0).U8(0).bytes();
    authoring::LobbyBody invitation;
    invitation.U32(0).U32(uint32_t(8 + member.size())).Raw(member.data(), member.size()).UserId("10002");
    invitation.U32(uint32_t(invitation.bytes().size() + 8)).U32(1001);
    seeds.push_back(lobby(31, invitation));
    authoring::LobbyBody answer;
    answer.UserId("10001");
    answer.U32(uint32_t(answer.bytes().size() + 4 + member.size())).Raw(member.data(), member.size()).U8(1).U8(0).U8(0);
    seeds.push_back(lobby(32, answer));
    seeds.push_back(lobby(33, authoring::LobbyBody().UserId("10001")));
    // The aquarium's capacity and a gift (the longest item request).
    seeds.push_back(lobby(43, authoring::LobbyBody().UserId("10001").I32(1).I32(10).I32(2)));
    seeds.push_back(lobby(53, authoring::LobbyBody().I32(0).U32(316).U32(1).UserId("10002").Str("hi").Str("").I32(0).I32(
                                  0).U32(0).U32(0).U32(1).U8(0)));
    seeds.push_back(lobby(61, authoring::LobbyBody().UserId("10002")));
    seeds.push_back(lobby(62, authoring::LobbyBody().U32(501)));
    // In a played match: the hero eats the first creature, reports where it swims and moves.
    auto playing = [](uint8_t pick, const authoring::LobbyBody& body) {
        const std::vector<uint8_t>& b = body.bytes();
        return std::string(1, char(pick)) + std::string(1, '\x80') + std::string(b.begin(), b.end());
    };
    seeds.push_back(playing(20, authoring::LobbyBody().I64(0x480A00000005LL).I64(0x180A00001000LL).U32(0)));
    seeds.push_back(playing(21, authoring::LobbyBody().I64(0x480A00000005LL).U32(0).U32(0).U32(0).U32(0).U32(0).U8(0)));
    seeds.push_back(playing(23, authoring::LobbyBody().U8(1).U32(0).U32(0).U32(0)));
    seeds.push_back(std::string("\x02\x10", 2) + "GET /lobby?ggi=1001&lang=EN HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    seeds.push_back(std::string("\x00\x07", 2) + "POST /regions HTTP/1.1\r\nContent-Length: 4\r\n\r\nbody");
    seeds.push_back(std::string("\x00\x09", 2) + "GET /files/list?Ver=1&action=getFileList HTTP/1.1\r\n\r\n");
    seeds.push_back(std::string("\x00\x05", 2) + "GET /files/misc.bin HTTP/1.1\r\nRange: bytes=4096-\r\n\r\n");
    seeds.push_back(std::string("\x00\x0b", 2) +
                    "GET /plus/api/login.php?ggi=1&login_method=vodere&isg_code=c%26d%2 HTTP/1.1\r\n\r\n");
    seeds.push_back(std::string("\x00\x03", 2) + "GET /plus/api/get_config.php?name=vodere_info&name HTTP/1.1\r\n\r\n");
}
