/*
 * Gives one fixed text for every code; callers must not free it.
 */
#include "Common/profile/ErrorMessage.h"

const char* GetErrorMessage(GErrorCode /*code*/)
{
    return "Undefined Error";
}
