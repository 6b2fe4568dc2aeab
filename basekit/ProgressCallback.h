#pragma once

// How a long operation (indexing or loading a trace, filtering, finding, reading an
// exchange file) tells its caller how far it is, and hears whether to go on. It
// calls progress(context, percent) on its own thread, percent 0..100 (a job runner
// may add -1, as unsigned, for "done"); false asks it to stop as soon as it can.
// Whoever starts the operation gives both; a null callback means nobody listens.
// The operation hands both on, unchanged, to what it runs.
using ProgressCallback = bool (*)(void* context, unsigned percent);
