/*
 * Clamps the worker count to at least one, runs the compression setup and retires connections.
 */
#include "base/network/ConnectionManagerBase.h"

#include "base/network/Compress.h"
#include "base/network/Connection.h"

void ConnectionManagerBase::Init(unsigned int threads)
{
    m_threadNum = threads ? threads : 1;
    zip_compressed_buffer_init_static();
}

void ConnectionManagerBase::DeleteConnection(ConnectionBase* connection)
{
    if (!connection)
        return;
    // Unregistered first, since the registry holds raw pointers that would dangle after the
    // delete.
    RemoveConnection(connection);
    delete connection;
}

size_t ConnectionManagerBase::GetConnectionCount()
{
    ScopedLock<Mutex> guard(m_connMutex);
    return m_connections.size();
}
