// A program for the audio tests that need a process of their own:
//   audio_probe devices           opens the sound output and the microphone
//   audio_probe play <wav> <mid>  plays a looping sound and a song together for two
//                                 seconds of the clock, then ends
//   audio_probe end <wav>         opens the sound output, plays a sound and returns;
//                                 its exit code is 4 when, after the layer's own
//                                 end-of-process work, a thread of the audio library
//                                 is still there
// Windows paths as the programs give them; the output goes where SAVERS_AUDIO_OUT says.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "kernel/clock.h"
#include "media/audio_device.h"
#include "winapi.h"

namespace {

// Runs after the layer's end-of-process handlers (registered later, so run first).
// SDL names its threads "SDL..."; one still alive would be the last to leave the
// process, and at its low priority the process's teardown then waits for it.
void check_no_audio_thread() {
  DIR* dir = ::opendir("/proc/self/task");
  if (!dir) return;
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    found = found || name.rfind("SDL", 0) == 0;
  }
  ::closedir(dir);
  if (found) ::_exit(4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "devices") == 0) {
    const bool out = plat::media::output_open();
    const bool in = plat::media::capture_start();
    return out || in ? 3 : 0;  // 3: a device opened, where the tests expect none
  }
  if (argc == 4 && std::strcmp(argv[1], "play") == 0) {
    PlaySound(argv[2], nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP);
    if (mciSendString((std::string("open \"") + argv[3] + "\" alias song").c_str(), nullptr, 0, nullptr) != 0) return 1;
    mciSendString("play song", nullptr, 0, nullptr);
    plat::clock::sleep_ms(1500);
    mciSendString("close song", nullptr, 0, nullptr);
    PlaySound(nullptr, nullptr, 0);
    plat::clock::sleep_ms(500);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "end") == 0) {
    std::atexit(check_no_audio_thread);
    plat::media::output_open();
    PlaySound(argv[2], nullptr, SND_FILENAME | SND_ASYNC);
    return 0;
  }
  return 2;
}
