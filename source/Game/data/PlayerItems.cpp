/*
 * Decodes one account item from a packet body, whose leading version decides how much is read.
 */
#include "Game/data/PlayerItems.h"

#include "Game/data/PacketRecordUtil.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

#include <cstring>

PlayerItems::PlayerItems() : values{}, extra{}, state{}, count(1), flag(false) { memset(name, 0, sizeof name); }

int PlayerItems::Load(IStreamBuffer& in)
{
    int32_t version = 0;
    // A body under 45 bytes leaves version at 0 and so takes the same failure path as a real
    // version 0.
    if (in.Remaining() >= kMinBody)
        in >> version;
    if (version == 0) {
        // The values have not been read yet, so the guid logged is the one held before this call.
        LOG_E("PlayerItems::Load: FAILED, guid = %d", values[1]);
        return 0;
    }
    if (version < 0)
        return version;

    // A short body leaves the fields past its end as they were.
    if (packrec::ReadShortName(in, name) == packrec::NameRead::Missing)
        return version;
    for (int32_t& v : values)
        in >> v;
    uint16_t len = 0;
    if (in.Remaining() < 2)
        return version;
    in >> len;
    if (in.Remaining() < len)
        return version;
    // The text is taken straight from the buffer; the Skip after it moves the read position on to
    // extra[0].
    text.assign(reinterpret_cast<const char*>(in.ReadPtr()), len);
    in.Skip(len);
    in >> extra[0];
    if (version >= 2)
        in >> extra[1];
    return version;
}
