/*
 * Starts the program in the mode given by its command line, as a running show or as the list form,
 * after ending a second instance.
 */
#include "program.h"

#include <cctype>
#include <memory>

#include "filelist.h"
#include "frameworks/forms/forms.h"
#include "show.h"

namespace didudo {

int Run(const char* cmd_line) {
  forms::App::Title() = "SCRNSAVE:Lumivox Savers!";
  // Declared outside the start routine so that the show form outlives it.
  std::unique_ptr<ShowForm> show;
  return forms::RunProgram(cmd_line, [&] {
    if (forms::App::PrevInstance()) forms::End();
    std::string cmd = forms::Command();
    // "/c:1234" gives 'C'; a switch character at the very end gives 0.
    size_t i = cmd.find_first_of("/-");
    char word = i != std::string::npos && i + 1 < cmd.size()
                    ? static_cast<char>(std::toupper(static_cast<unsigned char>(cmd[i + 1])))
                    : 0;
    if (word == 'S') {
      show = std::make_unique<ShowForm>();
      show->Show();
    } else if (word == 'C') {
      FileForm files;
      files.Show(true);
      forms::End();
    }
  });
}

}  // namespace didudo
