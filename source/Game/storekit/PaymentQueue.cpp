/*
 * Holds the process-wide queue pointer in an atomic; it is null until one is set.
 */
#include "Game/storekit/PaymentQueue.h"

#include <atomic>

namespace {
std::atomic<SKPaymentQueue*> s_defaultQueue{nullptr};
}

SKPaymentQueue* SKPaymentQueue::defaultQueue()
{
    return s_defaultQueue.load();
}

void SKPaymentQueue::SetDefaultQueue(SKPaymentQueue* queue)
{
    s_defaultQueue.store(queue);
}
