// corewrite: one mutex between the writes and the end of the process.
#include "corewrite.h"

#include <mutex>

// ---- module state ----

static std::mutex corewrite_guard;

// ---- public functions ----

void corewrite_begin() { corewrite_guard.lock(); }

void corewrite_end() { corewrite_guard.unlock(); }

void corewrite_holdall() { corewrite_guard.lock(); }
