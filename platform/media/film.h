// The MCI film device ("avivideo", and the film files AVI, MOV, QT, QTW, MPG and MPEG
// opened by name or with that type): FilmDecoder's frames drawn into the device's
// window (its own popup unless `window … handle` names one, scaled to `put …
// destination`), its sound handed to the mixer, both paced by the layer's clock. The
// sound is decoded a little ahead and each sample played at its time in the film:
// sound that comes late (the program's thread was held up) is dropped, never queued.
//
// Commands: open, play [from] [to] [notify] [wait], stop, pause, resume, seek to
// start|end|n, status length|position|mode|ready|media present|time format|window
// handle, set time format frames|ms|milliseconds, set audio all on|off, window
// handle n|default, window state show|hide, put destination [at x y w h] (MCI's
// rectangle: a corner, then width and height), where source|destination, realize,
// update, close. Times are in frames unless the format is milliseconds.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "win_media.h"

namespace plat::media {

// Runs the command when it opens a film or names an open film; nullopt when it is for
// another device. "close all" closes the films and also returns nullopt. The device
// lives in plat_av, opened by the first command that opens a film (film_link.cpp).
std::optional<MCIERROR> film_command(const std::vector<std::string>& words, std::string* answer, HWND notify);
// The id of an open film by alias; 0 when none.
MCIDEVICEID film_device_id(const std::string& name);

// True for an "open" of a film: of type avivideo, or without a type for a film file.
bool opens_film(const std::vector<std::string>& words);

}  // namespace plat::media

// plat_av's entry points behind film_command and film_device_id. `handled` is false
// when the command is for another device.
extern "C" {
MCIERROR plat_av_film_command(const std::vector<std::string>* words, std::string* answer, HWND notify, bool* handled);
MCIDEVICEID plat_av_film_device_id(const std::string* name);
}
