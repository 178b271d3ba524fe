// The machine's sound devices through SDL audio: one output at the mixer's format
// and the capture device (the microphone). Opening either is tried once; without a
// device there is one event, `sound device unavailable: <why>` (or `sound capture
// unavailable: <why>`), and the audio libraries never write to stderr.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat::media {

// The output, opened on first call (44.1 kHz, 16-bit stereo; SDL converts to what the
// hardware takes). False without a device.
bool output_open();
// Hands frames to the output; they play after those already queued.
void output_queue(const std::int16_t* samples, std::size_t frames);
// Frames queued and not yet played.
std::size_t output_queued();

// The microphone at 44.1 kHz, 16-bit mono: start() begins collecting, read() takes
// what came in so far, stop() ends it. start() is false without a device.
bool capture_start();
std::size_t capture_read(std::int16_t* out, std::size_t frames);
void capture_stop();

// Closes both devices and shuts SDL audio down, ending its threads (run at the
// process's end, before exit). Later calls find no device.
void close_devices();

}  // namespace plat::media
