#pragma once
#include "base/network/RecvBuffer.h"
#include "base/network/SendBuffer.h"

#include <cstring>

// The gateway's framing: chunks of a uint16 big-endian length (the 2 header
// bytes included) and up to 7,998 stream bytes. The accepting side reads
// 10-byte chunk headers whose last two bytes count the stream bytes.
namespace tencent {
constexpr unsigned kMaxChunk = 8000;
constexpr unsigned kMaxChunkData = kMaxChunk - 2;
} // namespace tencent

template <class B>
class SendBufferTencentProxy : public B {
public:
    // The coded block is cut into chunks after B has made it.
    void PrepareSendBuffer() override
    {
        B::PrepareSendBuffer();
        SendBuffer::Block* plain = this->m_sendBuff;
        if (!plain || plain->Remaining() == 0)
            return;
        SendBuffer::Block* out = this->_NewBuffer();
        const uint8_t* p = plain->ReadPtr();
        uint32_t left = plain->Remaining();
        while (left > 0) {
            uint32_t n = left < tencent::kMaxChunkData ? left : tencent::kMaxChunkData;
            uint8_t head[2] = {static_cast<uint8_t>((n + 2) >> 8), static_cast<uint8_t>((n + 2) & 0xFF)};
            out->Append(head, 2);
            out->Append(p, n);
            p += n;
            left -= n;
        }
        this->_ReleaseBuffer(plain);
        this->m_sendBuff = out;
    }
};

// Removes chunk headers from the bytes as they are committed, so that B
// decodes the plain coded stream. HeaderSize 2: the length counts the header;
// HeaderSize 10: the last two bytes count the stream bytes that follow.
template <class B, unsigned HeaderSize>
class RecvBufferTencentProxyBase : public B {
public:
    explicit RecvBufferTencentProxyBase(unsigned int size) : B(size) {}

    void PostContiguousWrite(unsigned int n) override
    {
        uint8_t* p = this->_buf + (this->_wpos % this->_size);
        unsigned keep = 0;
        unsigned i = 0;
        while (i < n) {
            if (m_chunkLeft > 0) {
                unsigned k = n - i < m_chunkLeft ? n - i : m_chunkLeft;
                if (keep != i)
                    std::memmove(p + keep, p + i, k);
                keep += k;
                i += k;
                m_chunkLeft -= k;
                continue;
            }
            m_header[m_headerGot++] = p[i++];
            if (m_headerGot < HeaderSize)
                continue;
            m_headerGot = 0;
            unsigned len = (m_header[HeaderSize - 2] << 8) | m_header[HeaderSize - 1];
            if (HeaderSize == 2) {
                if (len < 2) {
                    this->MarkBroken("gateway chunk length below 2");
                    break;
                }
                len -= 2;
            }
            m_chunkLeft = len;
        }
        B::PostContiguousWrite(keep);
    }

    // Stream bytes of a chunk that is already open (the rest of the chunk
    // that carried the peer's handshake).
    void SetOpenChunk(unsigned remaining) { m_chunkLeft = remaining; }

private:
    uint8_t m_header[HeaderSize] = {};
    unsigned m_headerGot = 0;
    unsigned m_chunkLeft = 0;
};

template <class B>
using RecvBufferTencentProxy = RecvBufferTencentProxyBase<B, 2>;
template <class B>
using RecvBufferTencentProxy_Srv = RecvBufferTencentProxyBase<B, 10>;
