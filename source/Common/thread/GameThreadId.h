#pragma once
#include <atomic>
#include <pthread.h>

// The running game thread, 0 when there is none. Set by the shell when it starts the
// thread (the thread waits for that store before it runs); the thread clears it as its last act.
extern std::atomic<pthread_t> gameThreadId;

// True on the running game thread.
bool IsGameThread();
