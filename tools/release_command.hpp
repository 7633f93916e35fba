// The maker's release command: makes the key pair that signs updates and signs a build into an
// update package. Its arguments, outputs and exit statuses are described by its usage text.
// Threads: the tool's main thread.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace brightpass::release {

// Exit status 0 on success, 1 on failure, 2 on wrong use. `args` excludes the program name.
int run_release_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace brightpass::release
