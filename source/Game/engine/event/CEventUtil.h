#pragma once
// The game's operations and the key-pad keys they read.

// Fixed underlying type: callers pass any int and the conversion checks the range.
enum EVENT_OPERATION_DEFINE : int {
    EVENT_OPERATION_NONE = 0,
    EVENT_OPERATION_FIRST = 1,
    EVENT_OPERATION_LAST = 24
};

class CEventUtil {
public:
    // The key index of an operation; -1 for one outside 1 to 24 or without a key.
    static int ConvertOperationToKeyCode(EVENT_OPERATION_DEFINE op);
};
