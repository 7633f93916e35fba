// The fixed option lists from which the form's choices are made. A choice is held and passed on
// as its label text (or no choice), never as a position; every test against a choice compares
// label text, byte for byte.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brightpass {

// A label of one of the lists below, or no choice.
using Choice = std::optional<std::string>;

// Whether the choice is exactly `label`. No choice equals no label.
inline bool is_label(const Choice& choice, std::string_view label) { return choice && *choice == label; }

// The label text, or empty for no choice.
inline std::string label_or_empty(const Choice& choice) { return choice.value_or(std::string{}); }

struct WifiSecurity {
  static constexpr std::string_view NONE = "None";
  static constexpr std::string_view WEP = "WEP";
  static constexpr std::string_view PSK = "PSK (WPA Or RSN)";
  static constexpr std::string_view EAP = "EAP";
  static constexpr std::array<std::string_view, 4> LABELS{"None", "WEP", "PSK (WPA Or RSN)", "EAP"};
};

struct EapMethod {
  static constexpr std::string_view PEAP = "PEAP";
  static constexpr std::array<std::string_view, 1> LABELS{"PEAP"};
};

struct EapAuthMethod {
  static constexpr std::string_view AUTOMATIC = "Automatic";
  static constexpr std::string_view EAP_MD5 = "EAP-MD5";
  static constexpr std::string_view MSCHAPV2 = "MSCHAPv2";
  static constexpr std::array<std::string_view, 3> LABELS{"Automatic", "EAP-MD5", "MSCHAPv2"};
};

struct EapServerSideCheck {
  static constexpr std::string_view DEFAULT_CHECK_SERVER = "Default - Check Server";
  static constexpr std::string_view DO_NOT_CHECK = "Do Not Check";
  static constexpr std::array<std::string_view, 2> LABELS{"Default - Check Server", "Do Not Check"};
};

struct ProxyConnectionType {
  static constexpr std::string_view DIRECT = "Direct Internet connection";
  static constexpr std::string_view AUTOMATIC = "Automatic proxy configuration";
  static constexpr std::string_view AUTO_DISCOVERY = "Web proxy auto-discovery";
  static constexpr std::string_view MANUAL = "Manual proxy configuration";
  // Display order; the device's codes follow another order.
  static constexpr std::array<std::string_view, 4> LABELS{"Direct Internet connection", "Automatic proxy configuration",
                                                          "Web proxy auto-discovery", "Manual proxy configuration"};
};

}  // namespace brightpass
