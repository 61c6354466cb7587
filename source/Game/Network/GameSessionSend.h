#pragma once
// How a request's fields are written: numbers little-endian, a text as a 16-bit count (cut
// to the longest text a request carries) and its bytes, a user id as the platform writes it.
#include "Game/Network/CGameSession.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace sessionwire {

inline void PutText(INetPacket& p, const char* text, size_t len)
{
    if (len > CGameSession::kMaxSentText)
        len = CGameSession::kMaxSentText;
    p << static_cast<uint16_t>(len);
    if (len)
        p.Append(text, len);
}

template <class T>
void Put(INetPacket& p, const T& v)
{
    if constexpr (std::is_same_v<T, std::string>)
        PutText(p, v.data(), v.size());
    else if constexpr (std::is_convertible_v<T, const char*>)
        PutText(p, v ? static_cast<const char*>(v) : "", v ? std::strlen(v) : 0);
    else if constexpr (std::is_same_v<T, _UserId>)
        v.pack(p);
    else
        p << v;
}

} // namespace sessionwire

template <class... Fields>
bool CGameSession::Send(uint16_t code, const Fields&... fields)
{
    CNetPacket<256> p(code);
    (sessionwire::Put(p, fields), ...);
    return SendGamePacket(p);
}
