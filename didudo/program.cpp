#include "program.h"

#include "frameworks/forms/forms.h"

namespace didudo {

int Run(const char* cmd_line) {
  return forms::RunProgram(cmd_line, [] {});
}

}  // namespace didudo
