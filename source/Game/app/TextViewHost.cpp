/*
 * Defines the process-wide view pointer, null until a view is set.
 */
#include "Game/app/TextViewHost.h"

std::atomic<TextViewHost*> g_sharedInstanceUIView{nullptr};
