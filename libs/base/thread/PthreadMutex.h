#pragma once
#include <pthread.h>

// A failed pthread call on a lock is a broken program: stop with what failed.
void CheckPthread(int rc, const char* what);

// Initialises the mutex with the given pthread type.
void InitPthreadMutex(pthread_mutex_t& mutex, int type, const char* what);
