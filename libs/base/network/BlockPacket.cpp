#include "base/network/BlockPacket.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t kMaxFrameBody = 0xFFFB;
constexpr uint32_t kMaxFrame = 0xFFFF;

void PutHeader(uint8_t* at, uint16_t length, uint16_t opcode)
{
    std::memcpy(at, &length, 2);
    std::memcpy(at + 2, &opcode, 2);
}
} // namespace

BlockPacket::BlockPacket(SendBuffer& buffer)
    : INetPacket(0, Uncounted{}), m_buffer(buffer), m_block(&buffer.CurrentBlock())
{
    // A block whose inline room is spent takes no further packet, as with the copying framer.
    if (m_block->Size() > 0 && m_block->Size() + kHeader > SendBuffer::Block::InlineSize())
        m_block = &m_buffer.StartFreshBlock();
    m_start = m_block->Size();
    m_block->PrepareWrite(kHeader);
    Adopt();
}

BlockPacket::~BlockPacket()
{
    if (!m_committed)
        m_block->SetSize(m_start);
    // The storage is the block's.
    m_data = nullptr;
    m_capacity = 0;
}

void BlockPacket::Adopt()
{
    const uint32_t body = m_start + kHeader;
    // A block that grew on the heap for an earlier packet lends a later one only its inline room.
    uint32_t limit = m_block->Capacity();
    if (m_start > 0)
        limit = std::min(limit, SendBuffer::Block::InlineSize());
    m_data = m_block->Data() + body;
    m_capacity = limit - body;
}

void BlockPacket::_Resize(unsigned long needed)
{
    const unsigned long total = static_cast<unsigned long>(kHeader) + needed;
    if (total > 0xFFFFFFFFul - m_start)
        throw std::bad_alloc();
    if (m_start > 0 && m_start + total > SendBuffer::Block::InlineSize()) {
        // The packet would make the block grow: it moves to a fresh block, so that the earlier
        // packets are not copied along with it.
        const uint8_t* written = m_data;
        SendBuffer::Block& fresh = m_buffer.StartFreshBlock();
        uint8_t* to = fresh.PrepareWrite(static_cast<uint32_t>(total));
        if (m_size)
            std::memcpy(to + kHeader, written, m_size);
        m_block = &fresh;
        m_start = 0;
    } else {
        // The block keeps what was written so far through its growth.
        m_block->SetSize(m_start + kHeader + m_size);
        m_block->PrepareWrite(static_cast<uint32_t>(needed - m_size));
        m_block->SetSize(m_start);
    }
    Adopt();
}

void BlockPacket::Commit()
{
    const uint32_t length = Remaining();
    if (m_rpos > 0 && length > 0)
        std::memmove(m_data, m_data + m_rpos, length);
    const uint32_t frames = length <= kMaxFrameBody ? 1 : (length + kMaxFrameBody - 1) / kMaxFrameBody;
    const uint32_t extra = (frames - 1) * kHeader;
    if (extra > 0) {
        m_block->SetSize(m_start + kHeader + length);
        m_block->PrepareWrite(extra);
    }
    uint8_t* at = m_block->Data() + m_start;
    // Continuation frames: each body part moves up by the headers inserted before it, last first.
    const uint32_t lastBody = length - (frames - 1) * kMaxFrameBody;
    for (uint32_t i = frames - 1; i > 0; --i) {
        const uint32_t n = i == frames - 1 ? lastBody : kMaxFrameBody;
        std::memmove(at + i * kMaxFrame + kHeader, at + kHeader + i * kMaxFrameBody, n);
    }
    for (uint32_t i = 0; i + 1 < frames; ++i)
        PutHeader(at + i * kMaxFrame, static_cast<uint16_t>(kMaxFrame), 0);
    PutHeader(at + (frames - 1) * kMaxFrame, static_cast<uint16_t>(lastBody + kHeader), GetOpcode());
    m_block->SetSize(m_start + frames * kHeader + length);
    m_committed = true;
}
