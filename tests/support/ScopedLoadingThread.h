#pragma once
// The real loading thread for a test: the worker and the loader singletons with a file
// opener, the test thread as the game thread; all torn down and reset afterwards.
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/CMultiThread.h"
#include "Common/thread/GameThreadId.h"

namespace testkit {

class ScopedLoadingThread {
public:
    explicit ScopedLoadingThread(LoadingFileOpener opener)
    {
        CLoadingThread::ResetForTests();
        CLoadingThread::SetFileOpener(opener);
        CMultiThread::newInstance();
        CLoadingThread::newInstance();
        gameThreadId = pthread_self();
    }
    ~ScopedLoadingThread()
    {
        CMultiThread* mt = CMultiThread::s_instance.get();
        CMultiThread::s_instance = nullptr;
        delete mt;
        CLoadingThread* lt = CLoadingThread::s_instance.get();
        CLoadingThread::s_instance = nullptr;
        delete lt;
        CLoadingThread::ResetForTests();
        CLoadingThread::SetFileOpener(nullptr);
        gameThreadId = 0;
    }
    ScopedLoadingThread(const ScopedLoadingThread&) = delete;
    ScopedLoadingThread& operator=(const ScopedLoadingThread&) = delete;
};

} // namespace testkit
