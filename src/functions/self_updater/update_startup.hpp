// The update steps of start-up, between the toolkit's start and the window: ask the update
// service for the current version, offer a newer one, and on Yes start the installer on its own
// thread. A failed check, no newer version and a refused offer all end quietly.
// Threads: the GUI thread, before the window opens; it blocks while the service is asked.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

#include "base/settings.hpp"
#include "base/status_channel.hpp"

namespace brightpass {

// Without update_base_url, or without an update_public_key of the right form (base64 of a 32-byte
// Ed25519 key, see decode_update_public_key), nothing is asked and nothing is offered. `offer`
// shows the question and returns true for Yes (offer_update in the app). The installer gets its
// own clone of `sender`. Returns whether an installation was started.
bool run_startup_update(const Settings& settings, const std::expected<std::filesystem::path, std::string>& executable,
                        const StatusSender& sender, const std::function<bool()>& offer,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace brightpass
