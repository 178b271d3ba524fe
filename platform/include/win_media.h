// Multimedia: sounds (PlaySound), MCI command strings and the wave, auxiliary and
// MIDI output volume calls.
//
// Everything plays through one mixer (media/mixer.h) into the sound device and, with
// SAVERS_AUDIO_OUT, a WAVE file; on the virtual clock the samples follow the clock.
//
// Sounds: PlaySound plays WAVE files, memory images and program resources (PCM, IMA
// and MS ADPCM, mu-law, A-law), one at a time, each play keeping the sound's true
// length on the layer's clock (a synchronous play waits for it, SND_NOSTOP sees the
// sound as still playing). Every play is one event line.
//
// MCI: every command string is logged as the event "mci <command> -> <result>".
// Devices:
//  - waveaudio (.wav): the file decoded and played; "open new type waveaudio" with
//    "record", "stop" and "save <file>" records from the microphone (SAVERS_AUDIO_IN
//    names a WAVE file that stands in for it).
//  - sequencer (.mid, .rmi): MIDI files of format 0 and 1 rendered by a software
//    synthesizer with the system's General MIDI sound font.
//  - cdaudio: a simulated drive. SAVERS_CDAUDIO unset or "none": no drive (open
//    fails); "0": a drive without a disc; "N" or "N:ms": a disc of N tracks, each
//    `ms` long (default 180000). Nothing is heard; positions are tracks (tmsf).
//  - avivideo (.avi, .mov, .qt, .qtw, .mpg, .mpeg, or "type avivideo"): films decoded
//    through FFmpeg, their frames drawn into the device's window at its destination and
//    their sound mixed in, paced by the clock; a file that is no film it can play gives
//    MCIERR_INVALID_FILE (296) and a "film <file> <why>" event (media/film.h).
// A play with "notify" posts MM_MCINOTIFY (MCI_NOTIFY_SUCCESSFUL, device id) to the
// given window when it has really ended; stop and close cancel it.
// Volume: SAVERS_AUXDEVS and SAVERS_MIDIDEVS give the device counts (default 1 each);
// the auxiliary device (everything heard) has left and right volume, the MIDI device
// (the sequencer) one volume, the wave device (sounds) left and right.
#pragma once
#include "win_types.h"

inline constexpr DWORD SND_SYNC = 0x00000000;
inline constexpr DWORD SND_ASYNC = 0x00000001;
inline constexpr DWORD SND_NODEFAULT = 0x00000002;
inline constexpr DWORD SND_MEMORY = 0x00000004;
inline constexpr DWORD SND_LOOP = 0x00000008;
inline constexpr DWORD SND_NOSTOP = 0x00000010;
inline constexpr DWORD SND_PURGE = 0x00000040;
inline constexpr DWORD SND_NOWAIT = 0x00002000;
inline constexpr DWORD SND_ALIAS = 0x00010000;
inline constexpr DWORD SND_FILENAME = 0x00020000;
inline constexpr DWORD SND_RESOURCE = 0x00040004;

// `sound` is a Windows file name (SND_FILENAME, or no type flag), a WAVE image in
// memory (SND_MEMORY) or a resource of type "WAVE" of `module` (SND_RESOURCE). A null
// or empty `sound`, or SND_PURGE, stops what plays. With SND_LOOP the sound starts over
// each time it ends until it is stopped or replaced (the call returns at once, as with
// SND_ASYNC). With SND_NOSTOP a sound that still plays is
// left alone and the call fails. A sound that cannot be read or decoded fails;
// without SND_NODEFAULT the default system sound is played instead (a "beep" line).
// Aliases name no sound here.
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);

using MCIERROR = DWORD;
using MCIDEVICEID = UINT;
using MMRESULT = UINT;
SAVERS_DECLARE_HANDLE(HMIDIOUT);
SAVERS_DECLARE_HANDLE(HWAVEOUT);

inline constexpr UINT MM_MCINOTIFY = 0x3B9;
inline constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x1;
inline constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x2;
inline constexpr WPARAM MCI_NOTIFY_ABORTED = 0x4;
inline constexpr WPARAM MCI_NOTIFY_FAILURE = 0x8;

inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_KEYWORD = 259;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MCIERROR MCIERR_HARDWARE = 262;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr MCIERROR MCIERR_DEVICE_OPEN = 265;
inline constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;
inline constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
inline constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
inline constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
inline constexpr MCIERROR MCIERR_FILE_NOT_SAVED = 286;
inline constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
inline constexpr MCIERROR MCIERR_INVALID_FILE = 296;
inline constexpr MCIERROR MCIERR_WAVE_INPUTSUNSUITABLE = 328;
inline constexpr MCIERROR MCIERR_SEQ_NOMIDIPRESENT = 343;

// Sends one command string; a return buffer receives status answers.
MCIERROR mciSendString(LPCSTR command, LPSTR result, UINT result_size, HWND notify);
#define mciSendStringA mciSendString
// The id of an open device by alias or name; 0 when none.
MCIDEVICEID mciGetDeviceID(LPCSTR device);
#define mciGetDeviceIDA mciGetDeviceID

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;

inline constexpr DWORD AUXCAPS_VOLUME = 0x1;
inline constexpr DWORD AUXCAPS_LRVOLUME = 0x2;
inline constexpr DWORD MIDICAPS_VOLUME = 0x1;
inline constexpr DWORD MIDICAPS_LRVOLUME = 0x2;

struct AUXCAPS {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  CHAR szPname[32];
  WORD wTechnology;
  WORD wReserved1;
  DWORD dwSupport;
};
struct MIDIOUTCAPS {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  CHAR szPname[32];
  WORD wTechnology;
  WORD wVoices;
  WORD wNotes;
  WORD wChannelMask;
  DWORD dwSupport;
};
using AUXCAPSA = AUXCAPS;
using MIDIOUTCAPSA = MIDIOUTCAPS;

UINT auxGetNumDevs();
MMRESULT auxGetDevCaps(UINT_PTR device, AUXCAPS* caps, UINT size);
MMRESULT auxGetVolume(UINT device, LPDWORD volume);
MMRESULT auxSetVolume(UINT device, DWORD volume);
UINT midiOutGetNumDevs();
MMRESULT midiOutGetDevCaps(UINT_PTR device, MIDIOUTCAPS* caps, UINT size);
// A null handle stands for device 0, as a device id passed in its place.
MMRESULT midiOutGetVolume(HMIDIOUT device, LPDWORD volume);
MMRESULT midiOutSetVolume(HMIDIOUT device, DWORD volume);
// The wave output's volume (sounds and films' sound): left in the low word, right in
// the high word. A null handle stands for device 0.
MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
#define auxGetDevCapsA auxGetDevCaps
#define midiOutGetDevCapsA midiOutGetDevCaps
