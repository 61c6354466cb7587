// Arbitrary bytes as a microblog network's reply: read for an error code and as a friend page
// on either network (and one without a path). Neither reader may throw; rows already in the list
// stay in front, and a Tencent page answers at most its rows plus one.
#include "Game/menu/SnsGlue.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int network = data[0] % 3;  // 0, 1, and 2 (no path)
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    kqv::string_t<32> message;
    GetErrorCode(network, body, message);
    std::vector<FriendItemData> rows(1);
    rows[0].m_id = "first";
    const int result = TransformToFriendItemData(network, body, rows);
    if (rows[0].m_id.str() != "first")
        __builtin_trap();
    if (network == 1 && (result < 0 || static_cast<size_t>(result) > rows.size()))
        __builtin_trap();
    if (network == 2 && (result != 0 || rows.size() != 1))
        __builtin_trap();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    auto add = [&](char network, const std::string& body) { seeds.push_back(std::string(1, network) + body); };
    add(1, R"({"ret":0,"data":{"info":[{"openid":"o","name":"n","nick":"k","head":"h"}],"hasnext":0}})");
    add(1, R"({"errcode":3,"msg":"bad"})");
    add(0, R"({"users":[{"id":5000000000,"name":"s","profile_image_url":"p"}],"total_number":420})");
    add(0, R"({"error_code":21327,"error":"expired"})");
    add(2, R"({"users":[]})");
}
