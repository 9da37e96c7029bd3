#pragma once

namespace qv::bench {

// The threads our side runs on, as the product sizes its pools today; these go into every compare line.
// The filter engine's render pool, the calling thread included.
int oursEngineThreads();
// The integer convolution's threads (the blur tool's helper); the engine's count when it has no pool of its own.
int oursConvolutionThreads();
// QV_THREADS as the environment sets it; 0 when unset or not a positive number.
int requestedThreads();

} // namespace qv::bench
