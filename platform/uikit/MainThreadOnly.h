#pragma once

// Views, layers and controls are main-thread objects. Their mutators state it with QV_MAIN_THREAD_ONLY(), which the
// sanitizer builds check: a change made from another thread stops the process where it is made, naming the
// mutator, instead of surfacing later as a torn frame or a race in a draw. A worker may render a layer tree's
// render snapshot (CALayer::makeRenderSnapshot), which is its own copy and is only read there.
#if defined(QV_CHECK_MAIN_THREAD)
#define QV_MAIN_THREAD_ONLY() ::qv::uikit::checkMainThread(__func__)
#else
#define QV_MAIN_THREAD_ONLY() static_cast<void>(0)
#endif

namespace qv::uikit {

// Aborts, naming `function`, unless called on the main run loop's thread.
void checkMainThread(const char* function);

} // namespace qv::uikit
