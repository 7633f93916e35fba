#include "platform/system_proxy.hpp"

namespace brightpass {

// The proxy here comes from the environment, which libcurl reads itself.
std::optional<std::string> system_proxy_for(std::string_view) { return std::nullopt; }

}  // namespace brightpass
