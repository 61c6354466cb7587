/*
 * Queues outgoing bytes in blocks and feeds them to the socket. A packet is appended to m_curBuff;
 * blocks it fills wait in m_filled, move to m_full when the write lock is released, and become
 * m_sendBuff one at a time through PrepareSendBuffer. GetData lends the unsent part of that block
 * and RemoveData advances past what went out. Used blocks go back to the buffer's own pool or the
 * shared list, and are deleted when both refuse them. Locks nest in the order send, write, full.
 */
#include "base/network/SendBuffer.h"
#include "base/utils/Fatal.h"

#include <cstdio>
#include <cstdlib>

ThreadSafePool<SendBuffer::Block*, 128, RwLock> SendBuffer::_freeList;
std::atomic<int> SendBuffer::s_total_cnt{0};

namespace {
void Check(bool ok, const char* what)
{
    REEF_CHECK(ok, "%s", what);
}
} // namespace

SendBuffer::SendBuffer()
{
    m_curBuff = _NewBuffer();
    ++s_total_cnt;
}

SendBuffer::~SendBuffer()
{
    Clear();
    // No worker sends any more: a block Clear left to its send goes too.
    DropSending();
    // Clear has emptied this block, so another buffer can use it as it is.
    if (!_freeList.GiveBack(m_curBuff))
        delete m_curBuff;
    m_curBuff = nullptr;
    Block* b = nullptr;
    while (m_pool.Take(b)) {
        if (!_freeList.GiveBack(b))
            delete b;
    }
    --s_total_cnt;
}

SendBuffer::Block* SendBuffer::_NewBuffer()
{
    Block* b = nullptr;
    if (m_pool.Take(b) || _freeList.Take(b))
        return b;
    // Default-initialised: the inline bytes are written before they are read.
    return new Block;
}

void SendBuffer::_ReleaseBuffer(Block* block)
{
    // Cleared before it is pooled, because _NewBuffer hands out pooled blocks as they are.
    block->Clear();
    if (m_pool.GiveBack(block) || _freeList.GiveBack(block))
        return;
    delete block;
}

void SendBuffer::ClearBufferPool()
{
    Block* b = nullptr;
    while (_freeList.Take(b))
        delete b;
}

void SendBuffer::_Write(const unsigned char* data, unsigned long n) { m_curBuff->Append(data, n); }

void SendBuffer::MakeRoom(unsigned long n)
{
    const unsigned long held = m_curBuff->Size();
    // An empty block is kept even for a packet larger than it, which then grows it. With 32768
    // inline bytes, 30000 held and 2000 more stay together; 3000 more would make 33000 and start a
    // fresh block.
    if (held == 0 || held + n <= Block::InlineSize())
        return;
    StartFreshBlock();
}

SendBuffer::Block& SendBuffer::StartFreshBlock()
{
    // Keeps empty blocks out of the queue.
    if (m_curBuff->Size() == 0)
        return *m_curBuff;
    m_filled.push_back(m_curBuff);
    m_curBuff = _NewBuffer();
    Check(m_curBuff != nullptr, "m_curBuff");
    return *m_curBuff;
}

void SendBuffer::PublishFilled()
{
    ScopedLock<RwLock> guard(m_fullLock);
    m_full.insert(m_full.end(), m_filled.begin(), m_filled.end());
    m_filled.clear();
}

SendBuffer::Block* SendBuffer::TakeFullBlock()
{
    ScopedLock<RwLock> guard(m_fullLock);
    if (m_full.empty())
        return nullptr;
    Block* b = m_full.front();
    m_full.pop_front();
    return b;
}

SendBuffer::Block* SendBuffer::TakeOldestBlock()
{
    // A filled block is taken without waiting for a sender in the middle of its packet.
    if (Block* b = TakeFullBlock()) {
        m_sendTookCurrent = false;
        return b;
    }
    // UnlockWrite publishes filled blocks before it lets go, so once this lock is held everything
    // older than the current block is in m_full and the order is kept.
    ScopedLock<RwLock> writing(m_writeLock);
    // A sender may have filled the current block since the look above.
    if (Block* b = TakeFullBlock()) {
        m_sendTookCurrent = false;
        return b;
    }
    if (m_curBuff->Size() == 0)
        return nullptr;
    m_sendTookCurrent = true;
    Block* b = m_curBuff;
    m_curBuff = _NewBuffer();
    Check(m_curBuff != nullptr, "m_curBuff");
    return b;
}

void SendBuffer::PrepareSendBuffer()
{
    if (m_sendBuff)
        return;
    m_sendBuff = TakeOldestBlock();
}

void SendBufferZipCompressed::PrepareSendBuffer()
{
    if (m_sendBuff)
        return;
    Block* in = TakeOldestBlock();
    if (!in)
        return;
    Block* out = _NewBuffer();
    const uint8_t* data = in->Data();
    uint32_t left = in->Size();
    // A block of two and a half times kMaxWrite becomes three zip blocks, the last one half size.
    // The write lock is already free here, so senders go on meanwhile.
    while (left > 0) {
        uint32_t n = left < zipblock::kMaxWrite ? left : zipblock::kMaxWrite;
        zipblock::WriteBlock(*out, data, n);
        data += n;
        left -= n;
    }
    _ReleaseBuffer(in);
    m_sendBuff = out;
}

void SendBuffer::DropSending()
{
    if (m_sendBuff)
        _ReleaseBuffer(m_sendBuff);
    m_sendBuff = nullptr;
    m_lent = false;
    m_dropLent = false;
}

const unsigned char* SendBuffer::GetData(unsigned long& size)
{
    size = 0;
    const unsigned char* p = nullptr;
    m_sendLock.WriteLock();
    // The last bytes lent were not sent whole (the socket was full) and were cleared since.
    if (m_dropLent)
        DropSending();
    if (m_sendBuff) {
        if (m_sendBuff->PosRead() < m_sendBuff->Size()) {
            p = m_sendBuff->ReadPtr();
            size = m_sendBuff->Remaining();
        } else {
            // This call returns null; the next one takes a new block.
            _ReleaseBuffer(m_sendBuff);
            m_sendBuff = nullptr;
        }
    } else {
        PrepareSendBuffer();
        if (m_sendBuff && m_sendBuff->Remaining() > 0) {
            p = m_sendBuff->ReadPtr();
            size = m_sendBuff->Remaining();
        }
    }
    m_lent = p != nullptr;
    m_sendLock.WriteUnlock();
    return p;
}

bool SendBuffer::RemoveData(unsigned long n)
{
    m_sendLock.WriteLock();
    m_lent = false;
    // For a dropped block n does not matter, as its remainder will not be sent.
    if (m_dropLent) {
        DropSending();
    } else if (m_sendBuff) {
        Check(n <= m_sendBuff->Remaining(), "m_sendBuff->PosRead() == m_sendBuff->Size()");
        // With 1000 bytes remaining and 600 sent, the next GetData lends the other 400.
        m_sendBuff->Skip(static_cast<uint32_t>(n));
        if (m_sendBuff->Remaining() == 0) {
            _ReleaseBuffer(m_sendBuff);
            m_sendBuff = nullptr;
        }
    }
    m_sendLock.WriteUnlock();
    return true;
}

void SendBuffer::Clear()
{
    m_writeLock.WriteLock();
    m_curBuff->Clear();
    m_fullLock.WriteLock();
    for (Block* b : m_full)
        _ReleaseBuffer(b);
    m_full.clear();
    m_fullLock.WriteUnlock();
    m_writeLock.WriteUnlock();
    // Taken only after the other two are released: GetData holds the send lock while it waits for
    // the write lock, so nesting them the other way round could deadlock.
    m_sendLock.WriteLock();
    // The worker may be writing the lent bytes to the socket right now: the block must not go
    // back to the pools, where a sender would write over it, before that send ends.
    if (m_lent)
        m_dropLent = m_sendBuff != nullptr;
    else
        DropSending();
    m_sendLock.WriteUnlock();
}

unsigned long SendBuffer::PendingBytes()
{
    ScopedLock<RwLock> guard(m_writeLock);
    ScopedLock<RwLock> full(m_fullLock);
    // m_filled needs no count: UnlockWrite has emptied it before the write lock can be taken here.
    unsigned long n = m_curBuff->Size();
    for (const Block* b : m_full)
        n += b->Size();
    return n;
}

size_t SendBuffer::FullBlockCount()
{
    ScopedLock<RwLock> guard(m_writeLock);
    ScopedLock<RwLock> full(m_fullLock);
    return m_full.size();
}

bool SendBuffer::IsEmpty()
{
    m_sendLock.WriteLock();
    m_writeLock.WriteLock();
    m_fullLock.WriteLock();
    // A block that Clear has given up counts as gone although it is still held for the running
    // send.
    bool empty = (!m_sendBuff || m_dropLent || m_sendBuff->Remaining() == 0) && m_full.empty() &&
                 m_curBuff->Size() == 0;
    m_fullLock.WriteUnlock();
    m_writeLock.WriteUnlock();
    m_sendLock.WriteUnlock();
    return empty;
}

SendBuffer* CreateSendBuffer(int type)
{
    switch (type) {
    case CONNECTION_COMPRESS_NONE:
        return new SendBuffer();
    case CONNECTION_COMPRESS_RLE:
        return new SendBufferRLECompressed();
    case CONNECTION_COMPRESS_ZIP:
        return new SendBufferZipCompressed();
    default:
        return nullptr;
    }
}
