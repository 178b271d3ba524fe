// The headless back end: nothing is shown and input comes only from the script.
#include "backend/headless/headless.h"

namespace plat::backend {
namespace {

class Headless final : public Backend {
 public:
  const char* name() const override { return "headless"; }
  void present() override {}
  void poll(std::vector<InputEvent>&) override {}
  void wait_input(int) override {}
  void show_cursor(bool) override {}
  void warp_mouse(int, int) override {}
};

}  // namespace

std::unique_ptr<Backend> make_headless() { return std::make_unique<Headless>(); }

}  // namespace plat::backend
