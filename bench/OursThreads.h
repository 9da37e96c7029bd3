#pragma once

namespace qv::bench {

// The threads our side runs on; these go into every compare line. Every parallel render, the convolution and the
// background work of the editor share the process's one worker pool: the threads one parallel-for spreads over,
// the calling thread included.
int oursThreads();
// QV_THREADS as the environment sets it; 0 when unset or not a positive number.
int requestedThreads();

} // namespace qv::bench
