#pragma once
#include "base/network/Buffer.h"
#include "base/network/Compress.h"
#include "base/network/NetTypes.h"
#include "base/thread/ThreadSafePool.h"
#include "base/thread/RwLock.h"

#include <atomic>
#include <deque>
#include <vector>

// Between the senders (any thread) and the network worker: senders append
// coded frames to the current block under the write lock; the worker takes
// whole blocks to send under the send lock (always send lock first). Filled
// blocks wait under a lock of their own, so the worker takes them while a
// sender writes its next packet; only the current block needs the write lock.
class SendBuffer {
public:
    using Block = CBuffer<32768>;

    SendBuffer();
    virtual ~SendBuffer();
    SendBuffer(const SendBuffer&) = delete;
    SendBuffer& operator=(const SendBuffer&) = delete;

    virtual void _BeginWrite() {}
    virtual void _EndWrite() {}
    // Appends n bytes of plain stream to the current block.
    virtual void _Write(const unsigned char* data, unsigned long n);
    // Turns the oldest waiting block into the sending block (send lock held).
    virtual void PrepareSendBuffer();

    // Framer, write lock held, before a packet of about n stream bytes: a current block that
    // would have to grow for it joins the full blocks and a fresh one takes its place, so a
    // burst fills blocks of 32 KiB instead of regrowing (and copying) one block.
    void MakeRoom(unsigned long n);
    // Write lock held: the block senders append to, and the same after the current block (when
    // it holds bytes) has joined the full blocks and a fresh one has taken its place.
    Block& CurrentBlock() { return *m_curBuff; }
    Block& StartFreshBlock();

    // The framer holds this for one whole packet. The blocks the packet filled reach the worker
    // when it ends: until then the packet may still read what it wrote into them.
    void LockWrite() { m_writeLock.WriteLock(); }
    void UnlockWrite()
    {
        if (!m_filled.empty())
            PublishFilled();
        m_writeLock.WriteUnlock();
    }
    // Holds the write lock for one packet, whatever leaves the scope.
    class WriteGuard {
    public:
        explicit WriteGuard(SendBuffer& buffer) : m_buffer(buffer) { m_buffer.LockWrite(); }
        ~WriteGuard() { m_buffer.UnlockWrite(); }
        WriteGuard(const WriteGuard&) = delete;
        WriteGuard& operator=(const WriteGuard&) = delete;

    private:
        SendBuffer& m_buffer;
    };

    // The next bytes to send, or null with size 0. They stay put until RemoveData or the next
    // GetData, whatever Clear does meanwhile.
    const unsigned char* GetData(unsigned long& size);
    // n bytes of the sending block went out.
    bool RemoveData(unsigned long n);
    // Drops everything queued. A block the worker is sending from is dropped when its send ends.
    void Clear();

    CONNECTION_COMPRESS_TYPE GetType() const { return m_type; }
    // The block being sent (or last sent) was the current block when it was taken, so nothing
    // older waits behind it. Worker only.
    bool SendingTookCurrent() const { return m_sendTookCurrent; }

    // Bytes waiting in the full blocks and the current block (for tests and statistics).
    unsigned long PendingBytes();
    // Full blocks waiting behind the block being sent (for tests and statistics).
    size_t FullBlockCount();
    // Nothing queued and nothing left of the block being sent.
    bool IsEmpty();

    static void ClearBufferPool();
    static int FreeListCount() { return _freeList.Count(); }
    int OwnPoolCount() { return m_pool.Count(); }

    static ThreadSafePool<Block*, 128, RwLock> _freeList;
    static std::atomic<int> s_total_cnt;

protected:
    Block* _NewBuffer();
    void _ReleaseBuffer(Block* block);
    // The oldest waiting bytes as a block of their own: the first full block, else the current
    // block (a fresh one taking its place); null when nothing waits. Send lock held.
    Block* TakeOldestBlock();
    // The first full block, or null.
    Block* TakeFullBlock();
    // Moves the blocks filled under the write lock to the full blocks. Write lock held.
    void PublishFilled();

    // Send lock held: gives the sending block back and forgets it.
    void DropSending();

    Block* m_sendBuff = nullptr;
    // Guarded by the send lock: GetData handed out bytes of the sending block that RemoveData has
    // not taken yet, and Clear has dropped that block while it was so lent.
    bool m_lent = false;
    bool m_dropLent = false;
    RwLock m_sendLock;
    Block* m_curBuff = nullptr;
    // Blocks filled before the current one, oldest first; guarded by the full lock, which is
    // taken after the write lock where both are held.
    std::deque<Block*> m_full;
    RwLock m_fullLock;
    // Blocks filled since the write lock was taken, oldest first; guarded by the write lock.
    std::vector<Block*> m_filled;
    RwLock m_writeLock;
    ThreadSafePool<Block*, 2, RwLock> m_pool;
    CONNECTION_COMPRESS_TYPE m_type = CONNECTION_COMPRESS_NONE;
    bool m_sendTookCurrent = false;
};

class SendBufferRLECompressed : public SendBuffer {
public:
    SendBufferRLECompressed() { m_type = CONNECTION_COMPRESS_RLE; }
    void _BeginWrite() override { m_rle.Flush(*m_curBuff); }
    void _EndWrite() override { m_rle.Flush(*m_curBuff); }
    void _Write(const unsigned char* data, unsigned long n) override { m_rle.Write(data, n, *m_curBuff); }

protected:
    RleEncoder m_rle;
};

class SendBufferZipCompressed : public SendBufferRLECompressed {
public:
    SendBufferZipCompressed() { m_type = CONNECTION_COMPRESS_ZIP; }
    // Cuts the oldest waiting block into zip blocks in a fresh sending block.
    void PrepareSendBuffer() override;
};

// A send buffer of the given type, or null for an unknown type.
SendBuffer* CreateSendBuffer(int type);
