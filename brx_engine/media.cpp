// Media players: CD audio tracks, MIDI files through the sequencer and a video under
// the alias "vid", all through MCI command strings, with the volume of auxiliary
// device 0 and MIDI output device 0.
#include <cstdio>
#include <cstring>
#include <string>

#include "brx.h"
#include "handles.h"

namespace brx {
namespace {

// The size counts the terminator, so a command has at most 255 characters. The MIDI open command
// keeps to the same limit, though it is built in a string.
constexpr std::size_t kCommandBuffer = 256;

// CD and MIDI players draw on this one counter, so no two of them share a number: a first CD
// player is "kncd1" and a MIDI player made next is "knmidi2".
int next_alias_number() {
  static int n = 0;
  return ++n;
}

// Volume results: 0 no device, -1 bad handle or no driver, -2 not supported.
int volume_error(MMRESULT r) {
  if (r == MMSYSERR_INVALHANDLE || r == MMSYSERR_NODRIVER || r == MMSYSERR_BADDEVICEID) return -1;
  if (r == MMSYSERR_NOTSUPPORTED) return -2;
  // Success and codes not listed above both give 0. The volume setters tell them apart by then
  // returning the MMRESULT itself.
  return 0;
}

// A path for a command string: quoted; refused when it holds a quote or would not
// fit the command buffer with the rest of the command.
bool quote_path(const char* path, std::size_t room, std::string* out) {
  // A quote inside the path would end the quoted part early, and the rest would be read as command
  // words. On refusal *out stays as it was.
  if (!path || !*path || std::strchr(path, '"')) return false;
  // The room counts the two added quotes but not the terminator: a room of 240 takes a path of up
  // to 238 characters.
  if (std::strlen(path) + 2 > room) return false;
  *out = std::string("\"") + path + "\"";
  return true;
}

// The drive is opened when the player is made and stays open until the player is deleted. device
// is its MCI id, or 0 when no drive could be opened. volumeCaps is 0 for no volume control, 1 for
// a volume control and 2 for separate left and right levels; callers only ask whether it is zero.
struct CdPlayer : Object {
  static constexpr Kind kKind = Kind::CDAudio;
  HWND owner = nullptr;
  int savedVolume = 0;
  int device = 0;
  int auxPresent = 0;
  int trackCount = 0;
  int volumeCaps = 0;
  std::string alias;

  // MCI answers with the number as decimal text. A failed command gives 0, the same as a disc
  // without tracks.
  int query_tracks() {
    char answer[32] = {};
    if (mciSendString(("status " + alias + " number of tracks wait").c_str(), answer,
                      sizeof answer, nullptr) != 0)
      return 0;
    return std::atoi(answer);
  }
};

// Making the player opens nothing: each song is opened by KN_PlayMIDI. device is the MCI id of the
// open song and stays set after the song has ended, until the next play or stop closes it.
struct MidiPlayer : Object {
  static constexpr Kind kKind = Kind::Midi;
  HWND owner = nullptr;
  int savedVolume = 0;
  int device = 0;
  int present = 0;
  int volumeCapable = 0;
  std::string alias;
};

// The player has no alias of its own: its commands all name "vid", and MCI allows an alias for one
// open device at a time. Each function writes a command into the buffer and then calls send, so a
// command must be sent before the next one is written.
struct AviPlayer : Object {
  static constexpr Kind kKind = Kind::Avi;
  HWND window = nullptr;
  char command[kCommandBuffer] = {};

  MCIERROR send() { return mciSendString(command, nullptr, 0, nullptr); }
};

// The low word is the left level and the high word the right one, both passed on in the bits of
// the int.
int read_aux_volume() {
  DWORD v = 0;
  MMRESULT r = auxGetVolume(0, &v);
  return r == MMSYSERR_NOERROR ? static_cast<int>(v) : volume_error(r);
}

int read_midi_volume() {
  DWORD v = 0;
  MMRESULT r = midiOutGetVolume(nullptr, &v);
  return r == MMSYSERR_NOERROR ? static_cast<int>(v) : volume_error(r);
}

}  // namespace
}  // namespace brx

using namespace brx;

extern "C" {

// ---- CD audio ----

KNHANDLE KN_CreateCDAudioObject(HWND owner) {
  // A handle is returned even when there is no drive or auxiliary device. The caller learns of
  // that from the 0 that later calls return.
  auto p = std::make_unique<CdPlayer>();
  p->owner = owner;
  p->auxPresent = auxGetNumDevs() != 0 ? 1 : 0;
  AUXCAPS caps{};
  if (auxGetDevCaps(0, &caps, sizeof caps) == MMSYSERR_NOERROR) {
    if (caps.dwSupport & AUXCAPS_VOLUME) p->volumeCaps = 1;
    // This test comes second so that 2 wins when the device reports both bits.
    if (caps.dwSupport & AUXCAPS_LRVOLUME) p->volumeCaps = 2;
  }
  if (p->auxPresent && p->volumeCaps) p->savedVolume = read_aux_volume();
  p->alias = "kncd" + std::to_string(next_alias_number());
  if (mciSendString(("open cdaudio alias " + p->alias + " wait").c_str(), nullptr, 0, nullptr) ==
      0) {
    p->device = static_cast<int>(mciGetDeviceID(p->alias.c_str()));
    // In the tmsf format a plain number in a play command is a track, which KN_PlayCDAudio relies
    // on. If the format is refused, the drive is closed again and the player behaves as one
    // without a drive.
    if (mciSendString(("set " + p->alias + " time format tmsf wait").c_str(), nullptr, 0,
                      nullptr) != 0) {
      mciSendString(("close " + p->alias + " wait").c_str(), nullptr, 0, nullptr);
      p->device = 0;
    }
  }
  // KN_PlayCDAudio works with this stored count. Only KN_GetTotalCDAudioTracks reads it again, so
  // after a change of disc that call has to come before the next play.
  if (p->auxPresent && p->device) p->trackCount = p->query_tracks();
  return add(std::move(p));
}

void KN_DeleteCDAudioObject(KNHANDLE player) {
  CdPlayer* p = find<CdPlayer>(player);
  if (!p) return;
  // The disc is stopped before the old volume returns, so that the jump in level is not heard.
  // remove_object comes last because the steps before it still read the player.
  if (p->device) mciSendString(("stop " + p->alias + " wait").c_str(), nullptr, 0, nullptr);
  if (p->auxPresent && p->volumeCaps) auxSetVolume(0, static_cast<DWORD>(p->savedVolume));
  if (p->device) mciSendString(("close " + p->alias + " wait").c_str(), nullptr, 0, nullptr);
  remove_object(player, Kind::CDAudio);
}

int KN_PlayCDAudio(KNHANDLE player, int track) {
  CdPlayer* p = find<CdPlayer>(player);
  if (!p || !p->auxPresent || !p->device || track < 1 || track > 99) return 0;
  std::string cmd = "play " + p->alias + " from " + std::to_string(track);
  // The stop point only when a following track exists; else to the end of the disc.
  if (track + 1 < p->trackCount) cmd += " to " + std::to_string(track + 1);
  // Without "wait" the command returns at once, and MCI posts its notice to the owner window when
  // the play ends.
  cmd += " notify";
  // The CD calls return 1 for success and 0 for failure, while the MIDI and video calls return an
  // MCI error code, where 0 is success.
  return mciSendString(cmd.c_str(), nullptr, 0, p->owner) == 0 ? 1 : 0;
}

int KN_StopCDAudio(KNHANDLE player) {
  CdPlayer* p = find<CdPlayer>(player);
  if (!p || !p->device) return 0;
  return mciSendString(("stop " + p->alias + " wait").c_str(), nullptr, 0, nullptr) == 0 ? 1 : 0;
}

int KN_EjectCDAudio(KNHANDLE player) {
  CdPlayer* p = find<CdPlayer>(player);
  if (!p || !p->device) return 0;
  return mciSendString(("set " + p->alias + " door open wait").c_str(), nullptr, 0, nullptr) == 0
             ? 1
             : 0;
}

int KN_GetVolumeCDAudio(KNHANDLE player) {
  CdPlayer* p = find<CdPlayer>(player);
  if (!p) return -1;
  if (!p->auxPresent) return 0;
  if (!p->volumeCaps) return -2;
  return read_aux_volume();
}

int KN_SetVolumeCDAudio(KNHANDLE player, std::uint32_t volume) {
  CdPlayer* p = find<CdPlayer>(player);
  if (!p) return -1;
  if (!p->auxPresent) return 0;
  if (!p->volumeCaps) return -2;
  MMRESULT r = auxSetVolume(0, volume);
  const int e = volume_error(r);
  // A failure that volume_error does not list comes back as its positive MMRESULT, and success as
  // 0.
  return e != 0 ? e : static_cast<int>(r);
}

int KN_GetTotalCDAudioTracks(KNHANDLE player) {
  CdPlayer* p = find<CdPlayer>(player);
  if (!p || !p->auxPresent || !p->device) return 0;
  p->trackCount = p->query_tracks();
  return p->trackCount;
}

// ---- MIDI ----

KNHANDLE KN_CreateMIDIObject(HWND owner) {
  auto p = std::make_unique<MidiPlayer>();
  p->owner = owner;
  p->present = midiOutGetNumDevs() != 0 ? 1 : 0;
  MIDIOUTCAPS caps{};
  if (midiOutGetDevCaps(0, &caps, sizeof caps) == MMSYSERR_NOERROR)
    p->volumeCapable = caps.dwSupport == MIDICAPS_VOLUME || caps.dwSupport == MIDICAPS_LRVOLUME;
  if (p->present && p->volumeCapable) p->savedVolume = read_midi_volume();
  p->alias = "knmidi" + std::to_string(next_alias_number());
  return add(std::move(p));
}

void KN_DeleteMIDIObject(KNHANDLE player) {
  MidiPlayer* p = find<MidiPlayer>(player);
  if (!p) return;
  if (p->present && p->volumeCapable) midiOutSetVolume(nullptr, static_cast<DWORD>(p->savedVolume));
  remove_object(player, Kind::Midi);
}

int KN_PlayMIDI(KNHANDLE player, const char* path) {
  MidiPlayer* p = find<MidiPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  // Without a MIDI output device the call does nothing and returns 0, the same value as for a song
  // that started.
  if (!p->present) return 0;
  // The alias must be free before it can be opened again. This also ends the current song when the
  // new path is then refused.
  if (p->device) {
    mciSendString(("close " + p->alias + " wait").c_str(), nullptr, 0, nullptr);
    p->device = 0;
  }
  std::string quoted;
  const std::string tail = " type sequencer alias " + p->alias + " wait";
  // 5 is the length of "open " and 1 is the terminator. With the alias "knmidi1" the tail has 34
  // characters, which leaves 216 for the quoted path and 214 for the path itself.
  if (!quote_path(path, kCommandBuffer - 1 - 5 - tail.size(), &quoted))
    return static_cast<int>(MCIERR_FILE_NOT_FOUND);
  MCIERROR e = mciSendString(("open " + quoted + tail).c_str(), nullptr, 0, nullptr);
  if (e != 0) return static_cast<int>(e);
  p->device = static_cast<int>(mciGetDeviceID(p->alias.c_str()));
  e = mciSendString(("play " + p->alias + " notify").c_str(), nullptr, 0, p->owner);
  // A song that opened but will not play is closed, so that device is 0 again and the alias is
  // free for the next try.
  if (e != 0) {
    mciSendString(("close " + p->alias + " wait").c_str(), nullptr, 0, nullptr);
    p->device = 0;
    return static_cast<int>(e);
  }
  return 0;
}

int KN_StopMIDI(KNHANDLE player) {
  MidiPlayer* p = find<MidiPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  if (!p->present) return 0;
  // Stopping closes the song, so resume cannot continue it and only a new play starts it again.
  // The close is sent even when no song is open, and MCI's error is then the result.
  MCIERROR e = mciSendString(("close " + p->alias + " wait").c_str(), nullptr, 0, nullptr);
  p->device = 0;
  return static_cast<int>(e);
}

int KN_PauseMIDI(KNHANDLE player) {
  MidiPlayer* p = find<MidiPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  // No check for an open song is made here: MCI rejects an alias that is not open, and its error
  // is returned.
  return static_cast<int>(mciSendString(("pause " + p->alias).c_str(), nullptr, 0, nullptr));
}

int KN_ResumeMIDI(KNHANDLE player) {
  MidiPlayer* p = find<MidiPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  return static_cast<int>(mciSendString(("resume " + p->alias).c_str(), nullptr, 0, nullptr));
}

int KN_GetVolumeMIDI(KNHANDLE player) {
  MidiPlayer* p = find<MidiPlayer>(player);
  if (!p) return -1;
  if (!p->present) return 0;
  if (!p->volumeCapable) return -2;
  return read_midi_volume();
}

int KN_SetVolumeMIDI(KNHANDLE player, std::uint32_t volume) {
  MidiPlayer* p = find<MidiPlayer>(player);
  if (!p) return -1;
  if (!p->present) return 0;
  if (!p->volumeCapable) return -2;
  MMRESULT r = midiOutSetVolume(nullptr, volume);
  const int e = volume_error(r);
  return e != 0 ? e : static_cast<int>(r);
}

// ---- Video ----

KNHANDLE KN_CreateAVIObject(HWND window) {
  auto p = std::make_unique<AviPlayer>();
  p->window = window;
  return add(std::move(p));
}

void KN_DeleteAVIObject(KNHANDLE player) {
  AviPlayer* p = find<AviPlayer>(player);
  if (!p) return;
  std::snprintf(p->command, sizeof p->command, "close vid");
  p->send();
  remove_object(player, Kind::Avi);
}

int KN_LoadAVI(KNHANDLE player, const char* path) {
  AviPlayer* p = find<AviPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  std::string quoted;
  // "open " + path + " alias vid" and the terminator must fit the buffer.
  if (!quote_path(path, kCommandBuffer - 1 - 5 - 10, &quoted))
    return static_cast<int>(MCIERR_FILE_NOT_FOUND);
  // The longest path, 238 characters, fills the buffer exactly: 5 + 240 + 10 characters and the
  // terminator make 256.
  std::snprintf(p->command, sizeof p->command, "open %s alias vid", quoted.c_str());
  p->send();
  std::snprintf(p->command, sizeof p->command, "realize vid normal");
  // The caller gets the result of this realize command, not that of the open before it.
  return static_cast<int>(p->send());
}

int KN_AVIAudioOff(KNHANDLE player) {
  AviPlayer* p = find<AviPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  std::snprintf(p->command, sizeof p->command, "set vid audio all off");
  return static_cast<int>(p->send());
}

int KN_AVIAudioOn(KNHANDLE player) {
  AviPlayer* p = find<AviPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  std::snprintf(p->command, sizeof p->command, "set vid audio all on");
  return static_cast<int>(p->send());
}

int KN_StopAVI(KNHANDLE player) {
  AviPlayer* p = find<AviPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  std::snprintf(p->command, sizeof p->command, "stop vid");
  return static_cast<int>(p->send());
}

int KN_PlayAVI(KNHANDLE player, RECT rect) {
  AviPlayer* p = find<AviPlayer>(player);
  if (!p) return static_cast<int>(MCIERR_INVALID_DEVICE_ID);
  // The window is named before the play command, so that the video appears in it and not in a
  // window MCI makes itself. The handle is written as a decimal number.
  std::snprintf(p->command, sizeof p->command, "window vid handle %llu",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p->window)));
  p->send();
  // MCI reads the four values as x, y, width and height, so right and bottom carry a size here:
  // {1, 2, 3, 4} is a picture 3 wide and 4 high at (1, 2).
  std::snprintf(p->command, sizeof p->command, "put vid destination at %d %d %d %d",
                static_cast<int>(rect.left), static_cast<int>(rect.top),
                static_cast<int>(rect.right), static_cast<int>(rect.bottom));
  p->send();
  std::snprintf(p->command, sizeof p->command, "play vid window");
  p->send();
  std::snprintf(p->command, sizeof p->command, "realize vid normal");
  return static_cast<int>(p->send());
}

}  // extern "C"
