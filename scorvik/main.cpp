/*
 * Routes both entry points, WinMain and main, into scorvik::Main.
 */
#include "saver.h"
#include "win_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd_line, int) { return scorvik::Main(cmd_line); }

int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
