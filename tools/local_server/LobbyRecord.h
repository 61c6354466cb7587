#pragma once
// A versioned record of a lobby reply: its end offset in the body, then its fields.
#include "authoring/LobbyBody.h"

#include <cstddef>
#include <cstdint>

namespace localserver {

class RecordMark {
public:
    explicit RecordMark(authoring::LobbyBody& b) : m_body(b), m_at(b.bytes().size()) { b.U32(0); }
    void End()
    {
        const uint32_t end = uint32_t(m_body.bytes().size());
        m_body.Patch(m_at, &end, sizeof end);
    }

private:
    authoring::LobbyBody& m_body;
    size_t m_at;
};

} // namespace localserver
