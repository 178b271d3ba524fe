// Opening a web address with the desktop's URL handler.
#pragma once
#include <string>

namespace plat::shell {

// Opens an http or https address: on a real display `xdg-open` is started with the
// address as its one argument (no shell); headless nothing starts. Either way the
// event "open address <url>" is written ("... -> refused" for anything else: other
// schemes, blanks or control characters, an empty address). True when accepted.
bool open_address(const std::string& url);

}  // namespace plat::shell
