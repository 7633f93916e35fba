#include "platform/system_proxy.hpp"

namespace brightpass {

// The proxy here comes from the environment, which libcurl reads itself.
std::optional<std::string> system_proxy_for(std::string_view, std::chrono::milliseconds) { return std::nullopt; }

// There is no signed-in user's credential that a proxy here would take; the proxy variables
// carry the user name and password.
ProxyLogin proxy_login() { return ProxyLogin::FromProxyAddress; }

}  // namespace brightpass
