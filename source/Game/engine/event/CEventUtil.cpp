/*
 * Looks up an operation's key index in a table, so operation 5 gives key 20.
 */
#include "Game/engine/event/CEventUtil.h"

int CEventUtil::ConvertOperationToKeyCode(EVENT_OPERATION_DEFINE op)
{
    // Operations 1 to 24; 9 and 10 have no key.
    static const int kKeys[24] = {2, 3, 1, 0, 20, 21, 22, 23, -1, -1, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24};
    const int i = (int)op;
    // The range check must precede the index.
    return i >= EVENT_OPERATION_FIRST && i <= EVENT_OPERATION_LAST ? kKeys[i - 1] : -1;
}
