// audiodriver: the output driver that feeds the audio device from a ring of four buffers of 2048 frames
// (audioout.cpp), filled by the mixer (audiodriver.cpp). Portable; the device is the audio backend's. The
// game thread starts and closes the driver; the device's thread refills the ring and runs the mixer.
#pragma once

const int AUDIODRIVER_NUMBUFFERS = 4;
const int AUDIODRIVER_FRAMES = 2048; // frames per buffer, whatever the caller asks for

// Opens the device with rate (Hz), bits (8 or 16) and 2 channels when bit 1 of channels is set, else 1,
// and starts playing silence at once. 1 on success or when rate is 0 (no device); 0 otherwise, closed.
int audiodriver_init(unsigned rate, unsigned bits, int frames, int channels);
void audiodriver_close(); // stops the device before the ring is released; no refill runs afterwards
// The current slot and its size in bytes, for a caller that mixes itself; either may be null. 1.
int audiodriver_getbuffer(void **buffer, int *size);
void audiodriver_submitbuffer(); // queues the current slot and moves to the next
