#pragma once
// The main thread: the one that runs the frame loop, the scene graph and every callback. Entry
// points that only the main thread may call check it in debug builds (STAGE_ASSERT_MAIN_THREAD);
// release builds check nothing.
#include <cassert>

namespace stage {

// The first thread that asks (or the one that marks itself) is the main thread.
void markMainThread();
bool isMainThread();

}  // namespace stage

#ifdef NDEBUG
#define STAGE_ASSERT_MAIN_THREAD() ((void)0)
#else
#define STAGE_ASSERT_MAIN_THREAD() assert(::stage::isMainThread() && "main thread only")
#endif
