// audiodriver_null: the audio backend without a device, for headless tests and tools. Opening always
// works and nothing pulls on its own: a test drives the output ring by calling audiodriver_pull.
#include "sound_local.h"

int audiodevice_open(unsigned rate, unsigned bits, int channels, int frames, void (*pull)(uint8_t *, int))
{
    return 1;
}

void audiodevice_start() {}

void audiodevice_close() {}

void audiodevice_lock() {}

void audiodevice_unlock() {}
