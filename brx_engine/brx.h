// The sprite-animation engine brx.dll: bitmaps, palettes, sprites, scenes, the
// DataDrive archive, the GIF decoder, media players and the log channel, offered as
// one flat set of C functions named KN_.
//
// Engine objects are reached through 32-bit handles (KNHANDLE). A handle carries its
// object's kind and a generation, so a null, stale or wrong-kind handle is refused:
// functions then do nothing and return their failure result (0 or null). Platform
// objects (windows, device contexts, palettes, bitmaps) are the caller's own handles:
// the library runs on the same platform as the program that loads it.
//
// Packed bitmaps: a 40-byte BITMAPINFOHEADER, 256 colour entries of 4 bytes, then
// the pixel rows bottom-up, one byte per pixel, each row rounded up to 4 bytes; the
// pixels begin at byte 1064. Buffers handed to KN_CreateDibObjectFromData must come
// from malloc (the library frees them with free) and hold all the rows the header
// names.
#pragma once
#include <cstdint>

#include "winapi.h"

typedef std::uint32_t KNHANDLE;

// AnimState
enum { KN_AnimShown = 0, KN_AnimHiding = 1, KN_AnimHidden = 2 };
// AnimDrawMode
enum { KN_DrawOpaque = 0, KN_DrawTransparent = 1, KN_DrawDissolve = 2 };
// The z value that leaves a sprite's z-order as it is.
#define KN_KeepZOrder static_cast<std::int32_t>(0x80000001u)

extern "C" {

// Trace switch and log channel.
void KN_TraceOn(void);
void KN_TraceOff(void);
void KN_WinLog(const char* text);

// Palette objects.
KNHANDLE KN_CreatePalObject(void);
void KN_DeletePalObject(KNHANDLE palette);
int KN_UpdatePal(KNHANDLE palette, HWND window, int force_background);
int KN_LoadPalFromFile(KNHANDLE palette, HDC dc, const char* path);
int KN_LoadPalFromData(KNHANDLE palette, HDC dc, const void* data);
std::uint32_t KN_GetPaletteIndex(KNHANDLE palette, int index);
int KN_SetPaletteIndex(KNHANDLE palette, int index, const std::uint32_t* colour);
int KN_FadePaletteRangeToBlack(KNHANDLE palette, HWND window, int first, int count);
int KN_RestorePalette(KNHANDLE palette, HWND window);
HPALETTE KN_GetPaletteHandle(KNHANDLE palette);
int KN_ReservePaletteRange(KNHANDLE palette, int first, int count, int reserve);

// Bitmap objects.
KNHANDLE KN_CreateDibObject(int width, int height);
KNHANDLE KN_CreateDibObjectFromData(void* packed);
KNHANDLE KN_CreateAlgoDibObject(HDC dc, KNHANDLE palette, int width, int height);
void KN_DeleteDibObject(KNHANDLE bitmap);
int KN_GetDibWidth(KNHANDLE bitmap);
int KN_GetDibHeight(KNHANDLE bitmap);
void KN_GetDibSize(KNHANDLE bitmap, std::int32_t* size);
void KN_BindDibToPalette(KNHANDLE bitmap, KNHANDLE palette);
void KN_DisplayDib(KNHANDLE bitmap, HDC dc, int x, int y);
void KN_DisplayDibRect(KNHANDLE bitmap, HDC dc, int sx, int sy, int sw, int sh, int dx, int dy,
                       int dw, int dh);
int KN_IsAlgoDib(KNHANDLE bitmap);
HBITMAP KN_GetAlgoDibHandle(KNHANDLE bitmap);
HDC KN_GetAlgoDibDC(KNHANDLE bitmap);
int KN_ReleaseAlgoDibDC(KNHANDLE bitmap, HDC dc);
void KN_DibTransfer(KNHANDLE source, KNHANDLE destination, int dx, int dy, int width, int height,
                    int sx, int sy, int transparent);
int KN_GetDibTransparencyIndex(KNHANDLE bitmap);
void KN_SetDibTransparencyIndex(KNHANDLE bitmap, int index);
KNHANDLE KN_GIF2Dib(const void* data, std::uint32_t size);

// Animation objects (sprites).
KNHANDLE KN_CreateAnimObject(void);
void KN_DeleteAnimObject(KNHANDLE anim);
int KN_AddAnimFrame(KNHANDLE anim, KNHANDLE bitmap, const RECT* source);
void KN_SetAnimUpdateDelay(KNHANDLE anim, int count);
int KN_UpdateAnimCount(KNHANDLE anim);
void KN_SetAnimFrameChangeDelay(KNHANDLE anim, int count);
int KN_UpdateAnimFrameChangeDelay(KNHANDLE anim);
int KN_GetAnimFrameCount(KNHANDLE anim);
void KN_SetAnimState(KNHANDLE anim, int state);
void KN_SetAnimFadePercent(KNHANDLE anim, int percent);
void KN_GetAnimLocation(KNHANDLE anim, std::int32_t* point);
void KN_SetAnimLocation(KNHANDLE anim, int x, int y, int z);
void KN_SetAnimZOrder(KNHANDLE anim, int z);
int KN_GetAnimZOrder(KNHANDLE anim);
void KN_SetAnimDelta(KNHANDLE anim, int dx, int dy);
void KN_GetAnimDelta(KNHANDLE anim, std::int32_t* delta);
void KN_SetAnimDrawMode(KNHANDLE anim, int mode);
int KN_GetAnimState(KNHANDLE anim);
void KN_GetAnimSize(KNHANDLE anim, std::int32_t* size);
void KN_GetAnimRect(KNHANDLE anim, RECT* rect);
int KN_SetAnimFrame(KNHANDLE anim, int index);
int KN_SetAnimNextFrame(KNHANDLE anim);
int KN_SetAnimPriorFrame(KNHANDLE anim);
int KN_HasAnimZChange(KNHANDLE anim);
int KN_IsAnimHidden(KNHANDLE anim);
void KN_SetAnimData(KNHANDLE anim, int value);
int KN_GetAnimData(KNHANDLE anim);
void KN_SetAnimTag(KNHANDLE anim, int value);
int KN_GetAnimTag(KNHANDLE anim);
void KN_MarkAnimDirty(KNHANDLE anim);

// Scene objects.
KNHANDLE KN_CreateSceneObject(void);
void KN_DeleteSceneObject(KNHANDLE scene);
void KN_SetupScene(KNHANDLE scene, HWND window, KNHANDLE background, const void* palette_data);
void KN_SetSceneLocation(KNHANDLE scene, POINT location);
void KN_SortScene(KNHANDLE scene, int on);
int KN_UpdateSceneFull(KNHANDLE scene);
int KN_UpdateScene(KNHANDLE scene);
int KN_AttachAnimObjectToScene(KNHANDLE scene, KNHANDLE anim);
KNHANDLE KN_GetScenePalette(KNHANDLE scene);
KNHANDLE KN_GetSceneAnimObjectFromPoint(KNHANDLE scene, POINT point);
int KN_SceneAnimCollide(KNHANDLE scene, KNHANDLE a, KNHANDLE b);
int KN_SceneAnimRectCollide(KNHANDLE scene, KNHANDLE a, RECT rect);

// The DataDrive archive and its file objects.
int KN_OpenDataDrive(const char* name, int slots);
void KN_CloseDataDrive(void);
KNHANDLE KN_OpenFileObject(const char* name);
int KN_CloseFileObject(KNHANDLE file);
int KN_GetFileObjectSize(KNHANDLE file);
const void* KN_LockFileObject(KNHANDLE file);
int KN_UnlockFileObject(KNHANDLE file);
int KN_ReadFileObject(KNHANDLE file, void* buffer);

// Profiling.
std::uint32_t KN_ProfileCPUBenchmark(void);
int KN_ProfileCPUType(void);
int KN_ProfileColorType(void);

// Media players.
KNHANDLE KN_CreateCDAudioObject(HWND owner);
void KN_DeleteCDAudioObject(KNHANDLE player);
int KN_PlayCDAudio(KNHANDLE player, int track);
int KN_StopCDAudio(KNHANDLE player);
int KN_EjectCDAudio(KNHANDLE player);
int KN_GetVolumeCDAudio(KNHANDLE player);
int KN_SetVolumeCDAudio(KNHANDLE player, std::uint32_t volume);
int KN_GetTotalCDAudioTracks(KNHANDLE player);
KNHANDLE KN_CreateMIDIObject(HWND owner);
void KN_DeleteMIDIObject(KNHANDLE player);
int KN_PlayMIDI(KNHANDLE player, const char* path);
int KN_StopMIDI(KNHANDLE player);
int KN_PauseMIDI(KNHANDLE player);
int KN_ResumeMIDI(KNHANDLE player);
int KN_GetVolumeMIDI(KNHANDLE player);
int KN_SetVolumeMIDI(KNHANDLE player, std::uint32_t volume);
KNHANDLE KN_CreateAVIObject(HWND window);
void KN_DeleteAVIObject(KNHANDLE player);
int KN_LoadAVI(KNHANDLE player, const char* path);
int KN_AVIAudioOff(KNHANDLE player);
int KN_AVIAudioOn(KNHANDLE player);
int KN_StopAVI(KNHANDLE player);
int KN_PlayAVI(KNHANDLE player, RECT rect);

}  // extern "C"
