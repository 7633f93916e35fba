#include "platform/device_arrivals.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <cfgmgr32.h>

#include <algorithm>

namespace brightpass {

namespace {

// Looked up rather than linked: a Windows (or Wine) without these notices still starts the app,
// and discovery then lists at its own pace.
using RegisterNotification = CONFIGRET(WINAPI*)(PCM_NOTIFY_FILTER, PVOID, PCM_NOTIFY_CALLBACK, PHCMNOTIFICATION);
using UnregisterNotification = CONFIGRET(WINAPI*)(HCMNOTIFICATION);

struct ConfigManager {
  RegisterNotification register_notification = nullptr;
  UnregisterNotification unregister_notification = nullptr;
};

const ConfigManager& config_manager() {
  static const ConfigManager found = [] {
    ConfigManager functions;
    HMODULE library = LoadLibraryExW(L"cfgmgr32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) return functions;
    FARPROC registering = GetProcAddress(library, "CM_Register_Notification");
    FARPROC unregistering = GetProcAddress(library, "CM_Unregister_Notification");
    if (registering == nullptr || unregistering == nullptr) return functions;
    functions.register_notification = reinterpret_cast<RegisterNotification>(reinterpret_cast<void*>(registering));
    functions.unregister_notification =
        reinterpret_cast<UnregisterNotification>(reinterpret_cast<void*>(unregistering));
    return functions;
  }();
  return found;
}

// Any device interface that arrives wakes the waiter: a serial driver need not register its port
// under the COM port class, and a few listings for an unrelated device cost nothing.
class ConfigManagerArrivals final : public DeviceArrivals {
 public:
  explicit ConfigManagerArrivals(HANDLE noticed) : noticed_(noticed) {}
  ConfigManagerArrivals(const ConfigManagerArrivals&) = delete;
  ConfigManagerArrivals& operator=(const ConfigManagerArrivals&) = delete;
  ~ConfigManagerArrivals() override {
    // Waits for a callback that is running to return, so the event outlives every use.
    if (registration_ != nullptr) config_manager().unregister_notification(registration_);
    CloseHandle(noticed_);
  }

  bool start() {
    if (config_manager().register_notification == nullptr) return false;
    CM_NOTIFY_FILTER filter{};
    filter.cbSize = sizeof(filter);
    filter.Flags = CM_NOTIFY_FILTER_FLAG_ALL_INTERFACE_CLASSES;
    filter.FilterType = CM_NOTIFY_FILTER_TYPE_DEVICEINTERFACE;
    return config_manager().register_notification(&filter, noticed_, &on_notice, &registration_) == CR_SUCCESS;
  }

  bool wait(std::chrono::milliseconds limit) override {
    const auto milliseconds = static_cast<DWORD>(std::clamp<long long>(limit.count(), 0, INFINITE - 1));
    // An auto-reset event: notices that came while nobody waited are one notice, taken here.
    const DWORD woken = WaitForSingleObject(noticed_, milliseconds);
    // A failed wait cannot say whether something came: counting it as a notice costs one listing.
    return woken != WAIT_TIMEOUT;
  }

 private:
  // Runs on a thread of the system's pool.
  static DWORD CALLBACK on_notice(HCMNOTIFICATION, PVOID context, CM_NOTIFY_ACTION action, PCM_NOTIFY_EVENT_DATA,
                                  DWORD) {
    if (action == CM_NOTIFY_ACTION_DEVICEINTERFACEARRIVAL) SetEvent(static_cast<HANDLE>(context));
    return ERROR_SUCCESS;
  }

  HANDLE noticed_;
  HCMNOTIFICATION registration_ = nullptr;
};

}  // namespace

std::unique_ptr<DeviceArrivals> watch_device_arrivals() {
  HANDLE noticed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (noticed == nullptr) return nullptr;
  auto arrivals = std::make_unique<ConfigManagerArrivals>(noticed);
  if (!arrivals->start()) return nullptr;
  return arrivals;
}

}  // namespace brightpass
