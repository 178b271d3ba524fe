/*
 * Starts the saver; the identity is set first because the form's constructor reads it.
 */
#include "scene.h"
#include "win_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd_line, int) {
  vaultrin::SetIdentity();
  vaultrin::VaultrinForm form;
  return sprite::RunSaver(cmd_line, form);
}

int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
