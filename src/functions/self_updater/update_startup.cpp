#include "functions/self_updater/update_startup.hpp"

#include <system_error>

#include "base/detached_thread.hpp"
#include "base/fault.hpp"
#include "functions/self_updater/update_installer.hpp"
#include "functions/self_updater/update_package.hpp"
#include "functions/self_updater/version_check.hpp"

namespace brightpass {

bool run_startup_update(const Settings& settings, const std::expected<std::filesystem::path, std::string>& executable,
                        const StatusSender& sender, const std::function<bool()>& offer,
                        std::chrono::milliseconds timeout) {
  // Without a usable key no download could ever be installed: the feature is off, as for any
  // other missing setting. A damaged key would otherwise come to light only after the offer had
  // been accepted and the whole update downloaded.
  if (!settings.update_base_url || !settings.update_public_key) return false;
  if (!decode_update_public_key(*settings.update_public_key)) return false;
  const auto newer = check_for_update({.base_url = *settings.update_base_url, .timeout = timeout});
  if (!newer || !*newer) return false;  // a failed check is dropped without a word
  if (!offer()) return false;

  UpdateInstallation installation{.base_url = *settings.update_base_url,
                                  .executable = executable,
                                  .public_key = settings.update_public_key,
                                  .timeout = timeout};
  try {
    spawn_detached([installation = std::move(installation), sender = StatusSender(sender)]() mutable {
      install_update(installation, std::move(sender));
    });
  } catch (const std::system_error& e) {
    panic(std::string("Failed to start the update installer: ") + e.what());
  }
  return true;
}

}  // namespace brightpass
