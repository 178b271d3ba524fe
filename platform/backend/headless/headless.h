// The headless back end (SAVERS_BACKEND=headless, or no display).
#pragma once
#include <memory>

#include "backend/backend.h"

namespace plat::backend {
std::unique_ptr<Backend> make_headless();
}
