// corewrite: writes that the end of the process must not cut. A write holds the guard from its first byte
// until its file stands complete; an end that is not immediate (a signal's) takes the guard first, so it
// waits for the write in flight and no later write starts. Any thread.
#pragma once

// Takes the guard for one write, waiting while another thread holds it; corewrite_end gives it back.
void corewrite_begin();
void corewrite_end();

// Waits for the write in flight, then keeps the guard for good: every later corewrite_begin waits for ever.
// The caller ends the process next.
void corewrite_holdall();
