#pragma once
// The common overlay's shared message box as the mail pages use it.
class CallbackFuncBase;

// Shows the text of textId with layout 10 (one button) or 30 (two); false when the overlay has
// no box, and then the callback is deleted unrun.
bool ShowMailMsgBox(int textId, CallbackFuncBase* callback, int layout);
// A system mail's sender id is the text "0".
struct _UserId;
bool IsSystemSender(const _UserId& sender);
