#pragma once
#include "base/network/NetPacket.h"
#include "base/network/SendBuffer.h"

#include <cstdint>

// A packet written straight into the current block of a plain send buffer, behind room for its
// first frame header: its writer copies the body once, and the body leaves from the block as it
// lies there. Commit frames it in place; a packet not committed leaves no byte behind. The framer
// holds the send buffer's write lock for the packet's whole life.
class BlockPacket : public INetPacket {
public:
    explicit BlockPacket(SendBuffer& buffer);
    ~BlockPacket() override;
    BlockPacket(const BlockPacket&) = delete;
    BlockPacket& operator=(const BlockPacket&) = delete;

    unsigned InlineSize() const override { return 0; }

    // Makes the unread bytes the body of frames of the packet's code (continuation frames when
    // they do not fit one) and keeps them in the block.
    void Commit();

protected:
    void _Resize(unsigned long needed) override;

private:
    static constexpr uint32_t kHeader = 4;
    // Points the packet's storage at the block, just past its first header.
    void Adopt();

    SendBuffer& m_buffer;
    SendBuffer::Block* m_block;
    // Where the packet's first header goes in the block.
    uint32_t m_start = 0;
    bool m_committed = false;
};
