#include "Game/data/MarriageInfo.h"

#include "Game/data/PacketRecordUtil.h"
#include "base/network/Buffer.h"

#include <cstring>

MarriageInfo::MarriageInfo()
    : id(0), groupA{}, values64{}, groupB{}, firstOfA(0), local{}, groupD{}
{
    memset(name1, 0, sizeof name1);
    memset(name2, 0, sizeof name2);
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
    for (int32_t& v : groupD)
        in >> v;
    for (int32_t& v : groupB)
        in >> v;
    firstOfA = groupA[0];
}

MarriageRequest::MarriageRequest() : id(0), value(0), values64{}, fields{}
{
    memset(name1, 0, sizeof name1);
    memset(name2, 0, sizeof name2);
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
    // Six values for five fields: the fourth lands on the first field again.
    static const int kField[6] = {0, 1, 3, 0, 4, 2};
    for (int f : kField)
        in >> fields[f];
}
