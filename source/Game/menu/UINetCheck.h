#pragma once
// The network check: reads the platform's reachability flags once, synchronously, and answers
// the caller with a coarse code (3 usable, 4 none, 5 cellular in the result slot only).
#include "base/thread/Singleton.h"

class CallbackFuncBase;

class UINetCheck : public Singleton<UINetCheck> {
public:
    enum { NET_OK = 3, NET_NONE = 4, NET_CELLULAR = 5 };
    // The platform's flag bits that the check reads.
    static constexpr unsigned kReachable = 1u << 1;
    static constexpr unsigned kCellular = 1u << 18;

    ~UINetCheck() override;
    // `result` and `callback` may be null; the callback runs at once with a pointer to the
    // answer and is deleted. The two flags are not used.
    void CheckNetWork(int* result, CallbackFuncBase* callback, bool, bool);

    static bool s_has3GNetWork;
    CallbackFuncBase* m_pCallback = nullptr;
};
