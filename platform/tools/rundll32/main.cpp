/*
 * Passes the process's arguments and this program's WinMain to plat::run_winmain.
 */
#include "win_main.h"

int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
