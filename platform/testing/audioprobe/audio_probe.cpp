// A program for the audio tests that need a process of their own:
//   audio_probe devices           opens the sound output and the microphone
//   audio_probe play <wav> <mid>  plays a looping sound and a song together for two
//                                 seconds of the clock, then ends
// Windows paths as the programs give them; the output goes where SAVERS_AUDIO_OUT says.
#include <cstring>
#include <string>

#include "kernel/clock.h"
#include "media/audio_device.h"
#include "winapi.h"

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
  return 2;
}
