// Sounds: PlaySound plays WAVE files, memory images and program resources. On the real
// display they are heard through SDL audio; headless they play silently, each play
// keeping the sound's true length on the layer's clock (a synchronous play waits for
// it, SND_NOSTOP sees the sound as still playing). Every play is one event line.
#pragma once
#include "win_types.h"

inline constexpr DWORD SND_SYNC = 0x00000000;
inline constexpr DWORD SND_ASYNC = 0x00000001;
inline constexpr DWORD SND_NODEFAULT = 0x00000002;
inline constexpr DWORD SND_MEMORY = 0x00000004;
inline constexpr DWORD SND_LOOP = 0x00000008;  // accepted; the sound plays once
inline constexpr DWORD SND_NOSTOP = 0x00000010;
inline constexpr DWORD SND_PURGE = 0x00000040;
inline constexpr DWORD SND_NOWAIT = 0x00002000;
inline constexpr DWORD SND_ALIAS = 0x00010000;
inline constexpr DWORD SND_FILENAME = 0x00020000;
inline constexpr DWORD SND_RESOURCE = 0x00040004;

// `sound` is a Windows file name (SND_FILENAME, or no type flag), a WAVE image in
// memory (SND_MEMORY) or a resource of type "WAVE" of `module` (SND_RESOURCE). A null
// `sound` or SND_PURGE stops what plays. With SND_NOSTOP a sound that still plays is
// left alone and the call fails. A sound that cannot be read or is no PCM WAVE fails;
// without SND_NODEFAULT the default system sound is played instead (a "beep" line).
// Aliases name no sound here.
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);
