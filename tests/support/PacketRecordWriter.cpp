/*
 * Turns account, item, marriage, shop and achievement records into packet body bytes. Each writer
 * fills its own BodyWriter field by field and returns a copy of the bytes. The bodies carry no
 * field tags, so the order and width of the writes are the whole format. Achievement bodies are
 * the nested case: they splice in shop rows and further achievement bodies as raw bytes.
 */
#include "support/PacketRecordWriter.h"

namespace testkit {

namespace {

// strnlen stops at the array's 12 bytes, so a name that fills the array without a terminator is
// still read within bounds.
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
    // Version 1 bodies end after extra[0]; the second value exists only from version 2 on.
    if (version >= 2) w.i32(item.extra[1]);
    return w.str();
}

std::string WriteAccountInfoBody(const AccountInfo& info)
{
    BodyWriter w;
    // Slot 8 is left out, so eleven values precede the name.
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
    // The count above goes out as given, so pairs past the lists' end are padded with zeros: the
    // body keeps 8 bytes per announced pair without reading beyond the arrays.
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
    for (int32_t v : info.proposalType) w.i32(v);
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
    // The trailing values are not in array order: `lost` leads, then fields 1, 3, 0, 4 and 2.
    const int32_t* f = request.fields;
    w.i32(lost).i32(f[1]).i32(f[3]).i32(f[0]).i32(f[4]).i32(f[2]);
    return w.str();
}

std::string WriteStoreBody(const Store& row)
{
    BodyWriter w;
    w.i32(1).u32(row.id).u32(row.goodsCount).i32(row.nameId);
    for (uint32_t i = 0; i < row.goodsCount && i < 10; ++i) w.i32(row.goodsKind[i]).i32(row.goodsId[i]).i32(row.goodsAmount[i]);
    w.u32(row.descriptionId).text(row.picture).u32(row.flags).u32(row.priceCount).u32(row.pricePercent).u32(row.level);
    // Flattened so that price j sits at 3 * j: j = 1 takes entries 3 to 5, which are moneyType2,
    // price2 and priceValue2.
    const uint32_t prices[15] = {uint32_t(row.moneyType1), row.price1, row.priceValue1, uint32_t(row.moneyType2),
                                 row.price2, row.priceValue2, uint32_t(row.moneyType3), row.price3,
                                 row.priceValue3, uint32_t(row.moneyType4), row.price4, row.priceValue4,
                                 uint32_t(row.moneyType5), row.price5, row.priceValue5};
    for (uint32_t j = 0; j < row.priceCount && j < 5; ++j) w.u32(prices[3 * j]).u32(prices[3 * j + 1]).u32(prices[3 * j + 2]);
    return w.str();
}

std::string WriteAchievementBody(const AchievementBody& body)
{
    const AchievementRecord& a = body.ach;
    BodyWriter w;
    w.u8(1);
    for (int c = 0; c <= 6; ++c) w.i32(a.Col(c));
    int n = a.Col(AchievementRecord::COL_CONDITIONS);
    // The condition columns lie in four blocks of ten, hence the limit; condition 2 is written
    // from columns 9, 19, 29 and 39.
    for (int k = 0; k < n && k < 10; ++k) w.i32(a.Col(7 + k)).i32(a.Col(17 + k)).i32(a.Col(27 + k)).i32(a.Col(37 + k));
    // Column 62 goes before 61.
    w.i32(a.Col(47)).i32(a.Col(48)).i32(a.Col(62)).i32(a.Col(61));
    size_t nextNested = 0;
    for (int k = 0; k < n && size_t(k) < body.extra.size(); ++k) {
        w.i32(body.extra[size_t(k)]);
        // Nested bodies are used up in order, one per condition of kind 13 whose value is 1;
        // nextNested counts those used, not the conditions.
        if (a.Col(7 + k) == 13 && body.extra[size_t(k)] == 1 && nextNested < body.nested.size())
            w.raw(WriteAchievementBody(body.nested[nextNested++]));
    }
    // Slot 1 with f = 0 takes columns 51, 54 and 57; any other f is followed by a shop row with
    // its own leading 1.
    for (int r = 0; r < 3; ++r) {
        w.i32(body.slots[r].f);
        if (body.slots[r].f == 0) w.i32(a.Col(50 + r)).i32(a.Col(53 + r)).i32(a.Col(56 + r));
        else w.raw(WriteStoreBody(body.slots[r].row));
    }
    return w.str();
}

} // namespace testkit
