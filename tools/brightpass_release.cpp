// The maker's release command; see release_command.hpp.
#include <iostream>

#include "release_command.hpp"

int main(int argc, char** argv) {
  return brightpass::release::run_release_command({argv + 1, argv + argc}, std::cout, std::cerr);
}
