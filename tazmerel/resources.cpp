// The saver's resources: its description, the drawn pictures and chime, the icons and
// the settings dialog.
#include "artwork.h"
#include "saver.h"

namespace {

// Constructed during static initialisation, so no function has to call it. The pictures can be
// drawn that early because the style table consists of constants and needs no code to run first.
const plat::res::Registrar resources([] {
  using plat::res::DialogItem;
  plat::res::add_string(IDS_DESCRIPTION, "TazmerelSaver");
  // The width is that of the whole strip, 160 * 8 = 1280, to match the row length DrawFaces()
  // uses.
  plat::res::add_bitmap_pixels(IDB_FACES, kFaceWidth * kFaceCount, kFaceHeight, DrawFaces());
  plat::res::add_bitmap_pixels(IDB_TRANSITION, kFaceWidth * kTransitionFrames, kFaceHeight, DrawTransitionStrip());
  // The settings dialog looks the chime up by this same type and id, so both must change together.
  plat::res::add_data(kSoundType, IDR_CHIME, MakeChime());
  plat::res::add_icon(IDI_FACE, DrawFaceIcon(false));
  plat::res::add_icon(IDI_FACE_BLINK, DrawFaceIcon(true));

  const DWORD tab = WS_TABSTOP;
  const DWORD bar = SBS_HORZ | tab;
  // The order of the items is the tab order, and the show bar comes first to get the focus.
  // WS_GROUP on the built-in button opens the radio group and the one on the edit closes it, so
  // the two sources exclude each other and nothing else. The edit, Browse and Play start disabled;
  // command() enables them. Items with id -1 are labels and frames that the code does not address.
  plat::res::add_dialog(
      DLG_SCRNSAVECONFIGURE,
      {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 280, 184, "TazmerelSaver Configuration",
       {
           {"BUTTON", "Durée d'affichage des visages", -1, BS_GROUPBOX, 0, 7, 5, 202, 32},
           {"STATIC", "courte", -1, SS_RIGHT, 0, 12, 20, 30, 8},
           {"SCROLLBAR", "", IDC_SHOW_BAR, bar, 0, 46, 19, 120, 10},
           {"STATIC", "longue", -1, SS_LEFT, 0, 170, 20, 34, 8},
           {"BUTTON", "Durée d'attente entre les changements de visage", -1, BS_GROUPBOX, 0, 7, 41, 202, 32},
           {"STATIC", "courte", -1, SS_RIGHT, 0, 12, 56, 30, 8},
           {"SCROLLBAR", "", IDC_WAIT_BAR, bar, 0, 46, 55, 120, 10},
           {"STATIC", "longue", -1, SS_LEFT, 0, 170, 56, 34, 8},
           {"BUTTON", "Jouer le fichier son...", IDC_SOUND, BS_AUTOCHECKBOX | tab, 0, 9, 80, 120, 10},
           {"BUTTON", "par défaut", IDC_BUILTIN, BS_AUTORADIOBUTTON | WS_GROUP | tab, 0, 19, 94, 60, 10},
           {"BUTTON", "autre:", IDC_OTHER, BS_AUTORADIOBUTTON, 0, 19, 108, 34, 10},
           {"EDIT", "", IDC_SOUND_FILE, ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED | WS_GROUP | tab, 0, 55, 107, 154, 12},
           {"BUTTON", "Parcourir...", IDC_BROWSE, BS_PUSHBUTTON | WS_DISABLED | tab, 0, 55, 123, 60, 14},
           {"BUTTON", "Jouer", IDC_PLAY, BS_PUSHBUTTON | WS_DISABLED | tab, 0, 121, 123, 44, 14},
           {"BUTTON", "Option", -1, BS_GROUPBOX, 0, 7, 144, 202, 30},
           {"BUTTON", "Utiliser la transition pour effacer les visages", IDC_TRANSITION, BS_AUTOCHECKBOX | tab, 0,
            13, 157, 190, 10},
           {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | tab, 0, 218, 7, 55, 14},
           {"BUTTON", "Annuler", IDCANCEL, BS_PUSHBUTTON | tab, 0, 218, 25, 55, 14},
           {"BUTTON", "A propos de...", IDC_ABOUT, BS_PUSHBUTTON | tab, 0, 218, 43, 55, 14},
           {"STATIC", "#100", IDC_PICTURE, SS_ICON, 0, 236, 80, 20, 20},
       },
       "MS Sans Serif", 8, "", {}});
});

}  // namespace
