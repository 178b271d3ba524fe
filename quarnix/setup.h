// The installation that the setup wizard runs.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "winapi.h"

namespace quarnix {

// What one installation did: the schemes it imported (imported again without a
// question) and the copies that failed (reported at the end).
struct SetupRun {
  std::set<std::string> imported;
  std::vector<std::string> failed;
};
extern SetupRun* g_setup_run;

bool IsDirectory(const std::string& path);
// The folder of the running program, ending in "\".
std::string GetSetupFolder();
// Copies a file shipped in the setup folder; a missing source is skipped, a copy that
// fails is noted for the report.
bool SetupCopy(const std::string& from, const std::string& to);
void ImportAndCopySchemeFiles(const std::string& source, const std::string& target, HWND page);
BOOL AssociateSchemeFiles(const char* saver);
void InstallSlogan();
void InstallLauncher();
bool InstallFiles(const std::string& target, HWND page);

}  // namespace quarnix
