// Case-insensitive (ASCII) comparison of names, as Windows compares class, file,
// module, profile and registry names.
#pragma once
#include <string_view>

namespace plat::str {

bool iequal(std::string_view a, std::string_view b);
int icompare(std::string_view a, std::string_view b);  // <0, 0, >0 on upper-cased bytes

}  // namespace plat::str
