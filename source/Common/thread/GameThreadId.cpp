/*
 * Compares the calling thread with the stored game thread id; while that is 0, no thread matches.
 */
#include "Common/thread/GameThreadId.h"

std::atomic<pthread_t> gameThreadId{0};

bool IsGameThread()
{
    const pthread_t id = gameThreadId.load();
    return id != 0 && pthread_equal(id, pthread_self());
}
