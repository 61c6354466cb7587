/*
 * Decodes marriage records and counted lists of marriage requests from packet bodies. Each Load
 * reads its fields in wire order, which is not the order of declaration. ReadMarriageRequests
 * bounds the count first, then loads one request at a time and stops at the first that is cut.
 */
#include "Game/data/MarriageInfo.h"

#include "Game/data/PacketRecordUtil.h"
#include "base/thread/Logger.h"
#include "base/network/Buffer.h"

#include <algorithm>
#include <cstring>

MarriageInfo::MarriageInfo()
    : id(0), groupA{}, values64{}, proposalType{}, firstOfA(0), local{}, groupD{}
{
    memset(name1, 0, sizeof name1);
    memset(name2, 0, sizeof name2);
    // Both names start as the text "0" and stay so when the body's name is missing or longer than
    // 11 bytes.
    name1[0] = '0';
    name2[0] = '0';
}

void MarriageInfo::Load(IStreamBuffer& in)
{
    in >> id;
    packrec::ReadShortName(in, name1);
    packrec::ReadShortName(in, name2);
    for (int32_t& v : groupA)
        in >> v;
    for (int64_t& v : values64)
        in >> v;
    // On the wire groupD comes before proposalType, although it is declared last.
    for (int32_t& v : groupD)
        in >> v;
    for (int32_t& v : proposalType)
        in >> v;
    firstOfA = groupA[0];
}

MarriageRequest::MarriageRequest() : id(0), value(0), values64{}, fields{}, firstTrailing(0)
{
    memset(name1, 0, sizeof name1);
    memset(name2, 0, sizeof name2);
    name1[0] = '0';
    name2[0] = '0';
}

void MarriageRequest::Load(IStreamBuffer& in)
{
    in >> id;
    packrec::ReadShortName(in, name1);
    packrec::ReadShortName(in, name2);
    in >> value;
    in >> text;
    for (int64_t& v : values64)
        in >> v;
    // Six values for five fields: the fourth takes the first's field, so the first is kept apart.
    in >> firstTrailing;
    fields[0] = firstTrailing;
    // Six trailing values 10 to 15 end up as fields {13, 11, 15, 12, 14}, with the 10 surviving in
    // firstTrailing.
    static const int kField[5] = {1, 3, 0, 4, 2};
    for (int f : kField)
        in >> fields[f];
}

namespace {

// More requests than any account holds at once.
constexpr uint32_t kMaxMarriageRequests = 256;

} // namespace

bool ReadMarriageRequests(IStreamBuffer& in, std::vector<MarriageRequest>& out)
{
    uint32_t announced = 0;
    in >> announced;
    // Bounding the count before the reserve keeps a huge announced number from allocating memory.
    // A request takes at least 54 bytes, so 540 remaining bytes allow 10 requests, whatever was
    // announced.
    const uint32_t count = std::min({announced, kMaxMarriageRequests, in.Remaining() / MarriageRequest::kMinBytes});
    if (count != announced)
        LOG_W("marriage requests: %u announced, %u read", announced, count);
    out.reserve(out.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        MarriageRequest request;
        request.Load(in);
        // Requests appended before the cut one stay in out, even though the result is false.
        if (in.ReadFailed()) {
            LOG_E("marriage requests: request %u of %u is cut", i + 1, count);
            return false;
        }
        out.push_back(request);
    }
    return true;
}
