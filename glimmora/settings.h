// Where GLIMMORA.INI lies and how its numbers are read.
#pragma once
#include <string>

#include "frameworks/vcl/vcl.h"

namespace glimmora {

inline constexpr int kGerman = 43;
inline constexpr int kEnglish = 1;

// The program's folder followed by "\GLIMMORA.INI", every doubled "\" made one.
std::string IniPath();
// The same for a given program file path (pure).
std::string IniPathFor(const std::string& program_file);

// Milliseconds between steps for a speed setting (held to 0 to 5).
int SpeedDelay(int speed);

// The settings file of the program.
vcl::TIniFile SettingsFile();

}  // namespace glimmora
