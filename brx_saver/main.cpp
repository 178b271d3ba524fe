// brx.scr: the program entry and its one application object.
#include "saver.h"
#include "win_main.h"

namespace {
CSaverApp theApp;
}

int WINAPI WinMain(HINSTANCE i, HINSTANCE p, LPSTR c, int s) { return AfxWinMain(i, p, c, s); }

int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
