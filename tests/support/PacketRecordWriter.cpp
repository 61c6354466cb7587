#include "support/PacketRecordWriter.h"

namespace testkit {

namespace {

void Name(BodyWriter& w, const char (&field)[12]) { w.text(std::string(field, strnlen(field, sizeof field))); }

}  // namespace

std::string WritePlayerItemsBody(const PlayerItems& item, int32_t version)
{
    BodyWriter w;
    w.i32(version);
    Name(w, item.name);
    for (int32_t v : item.values) w.i32(v);
    w.text(item.text.str());
    w.i32(item.extra[0]);
    if (version >= 2) w.i32(item.extra[1]);
    return w.str();
}

std::string WriteAccountInfoBody(const AccountInfo& info)
{
    BodyWriter w;
    for (int i = 0; i < 12; ++i)
        if (i != 8) w.i32(info.values[i]);
    Name(w, info.name);
    return w.str();
}

std::string WriteAccountProfileBody(const AccountProfile& profile, uint32_t pairs)
{
    BodyWriter w;
    w.i32(1);
    for (int32_t v : profile.values) w.i32(v);
    w.u32(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        bool inside = i < AccountProfile::kMaxPairs;
        w.i32(inside ? profile.first[i] : 0).i32(inside ? profile.second[i] : 0);
    }
    return w.str();
}

std::string WriteMarriageInfoBody(const MarriageInfo& info)
{
    BodyWriter w;
    w.u32(info.id);
    Name(w, info.name1);
    Name(w, info.name2);
    for (int32_t v : info.groupA) w.i32(v);
    for (int64_t v : info.values64) w.i64(v);
    for (int32_t v : info.groupD) w.i32(v);
    for (int32_t v : info.groupB) w.i32(v);
    return w.str();
}

std::string WriteMarriageRequestBody(const MarriageRequest& request, int32_t lost)
{
    BodyWriter w;
    w.u32(request.id);
    Name(w, request.name1);
    Name(w, request.name2);
    w.i32(request.value);
    w.text(request.text);
    for (int64_t v : request.values64) w.i64(v);
    const int32_t* f = request.fields;
    w.i32(lost).i32(f[1]).i32(f[3]).i32(f[0]).i32(f[4]).i32(f[2]);
    return w.str();
}

std::string WriteStoreBody(const Store& row)
{
    BodyWriter w;
    w.i32(1).u32(row.id).u32(row.c6).i32(row.c47);
    for (uint32_t i = 0; i < row.c6 && i < 10; ++i) w.i32(row.goods0[i]).i32(row.goodsItem[i]).i32(row.goods2[i]);
    w.u32(row.c48).text(row.c49).u32(row.c50).u32(row.c51).u32(row.c52).u32(row.c53);
    const uint32_t prices[15] = {uint32_t(row.c54), row.c55_56[0], row.c55_56[1], uint32_t(row.c57),
                                 row.c58_59[0], row.c58_59[1], uint32_t(row.c60), row.c61_62[0],
                                 row.c61_62[1], uint32_t(row.c63), row.c64_65[0], row.c64_65[1],
                                 uint32_t(row.c66), row.c67_68[0], row.c67_68[1]};
    for (uint32_t j = 0; j < row.c51 && j < 5; ++j) w.u32(prices[3 * j]).u32(prices[3 * j + 1]).u32(prices[3 * j + 2]);
    return w.str();
}

std::string WriteAchievementBody(const AchievementBody& body)
{
    const AchievementRecord& a = body.ach;
    BodyWriter w;
    w.u8(1);
    for (int c = 0; c <= 6; ++c) w.i32(a.Col(c));
    int n = a.Col(AchievementRecord::COL_CONDITIONS);
    for (int k = 0; k < n && k < 10; ++k) w.i32(a.Col(7 + k)).i32(a.Col(17 + k)).i32(a.Col(27 + k)).i32(a.Col(37 + k));
    w.i32(a.Col(47)).i32(a.Col(48)).i32(a.Col(62)).i32(a.Col(61));
    size_t nextNested = 0;
    for (int k = 0; k < n && size_t(k) < body.extra.size(); ++k) {
        w.i32(body.extra[size_t(k)]);
        if (a.Col(7 + k) == 13 && body.extra[size_t(k)] == 1 && nextNested < body.nested.size())
            w.raw(WriteAchievementBody(body.nested[nextNested++]));
    }
    for (int r = 0; r < 3; ++r) {
        w.i32(body.slots[r].f);
        if (body.slots[r].f == 0) w.i32(a.Col(50 + r)).i32(a.Col(53 + r)).i32(a.Col(56 + r));
        else w.raw(WriteStoreBody(body.slots[r].row));
    }
    return w.str();
}

} // namespace testkit
