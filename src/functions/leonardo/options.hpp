// The fixed option lists from which the form's choices are made, and the rules that belong to a
// choice: which need a password, and the device's code for each. A choice is held and passed on
// as its label text (or no choice), never as a position; every test against a choice compares
// label text, byte for byte.
// Threads: constants and pure functions; any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brightpass {

// A label of one of the lists below, or no choice.
using Choice = std::optional<std::string>;

// Whether the choice is exactly `label`. No choice equals no label.
inline bool is_label(const Choice& choice, std::string_view label) { return choice && *choice == label; }

// The label text, or empty for no choice.
inline std::string label_or_empty(const Choice& choice) { return choice.value_or(std::string{}); }

// The device's codes are its own, not positions in the page's lists: a label that matches none of
// `codes` byte for byte (other case, extra spaces, no choice) gives `fallback`.
template <std::size_t N>
struct DeviceCodes {
  std::array<std::pair<std::string_view, char>, N> codes;
  char fallback;

  constexpr char of(std::string_view label) const {
    for (const auto& [known, code] : codes) {
      if (label == known) return code;
    }
    return fallback;
  }
  char of(const Choice& choice) const { return choice ? of(std::string_view(*choice)) : fallback; }
};

// Whether `codes` gives every one of `labels` a code of its own and knows no other label. A label
// added to a list but not to its codes would otherwise send the fallback code without a word, and
// a pair left out would leave an empty label with a NUL byte for its code in the table; each list
// below is checked against its codes when the program is built.
template <std::size_t L, std::size_t N>
constexpr bool codes_every_label(const std::array<std::string_view, L>& labels, const DeviceCodes<N>& codes) {
  if (L != N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    std::size_t named = 0;
    for (const auto& [known, code] : codes.codes) named += known == labels[i] ? 1 : 0;
    if (named != 1) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (codes.codes[i].second == codes.codes[j].second) return false;
    }
  }
  return true;
}

struct WifiSecurity {
  static constexpr std::string_view NONE = "None";
  static constexpr std::string_view WEP = "WEP";
  static constexpr std::string_view PSK = "PSK (WPA Or RSN)";
  static constexpr std::string_view EAP = "EAP";
  static constexpr std::array LABELS{NONE, WEP, PSK, EAP};
  static constexpr DeviceCodes<4> DEVICE_CODES{{{{NONE, '0'}, {WEP, '1'}, {PSK, '2'}, {EAP, '3'}}}, '0'};

  // The methods that take the Wi-Fi password: the form shows its input and Save wants it filled.
  static bool needs_password(const Choice& choice) { return is_label(choice, WEP) || is_label(choice, PSK); }
};

// The line carries the method as its label text, so it has no code.
struct EapMethod {
  static constexpr std::string_view PEAP = "PEAP";
  static constexpr std::array LABELS{PEAP};
};

struct EapAuthMethod {
  static constexpr std::string_view AUTOMATIC = "Automatic";
  static constexpr std::string_view EAP_MD5 = "EAP-MD5";
  static constexpr std::string_view MSCHAPV2 = "MSCHAPv2";
  static constexpr std::array LABELS{AUTOMATIC, EAP_MD5, MSCHAPV2};
  static constexpr DeviceCodes<3> DEVICE_CODES{{{{AUTOMATIC, '1'}, {EAP_MD5, '2'}, {MSCHAPV2, '3'}}}, '0'};
};

struct EapServerSideCheck {
  static constexpr std::string_view DEFAULT_CHECK_SERVER = "Default - Check Server";
  static constexpr std::string_view DO_NOT_CHECK = "Do Not Check";
  static constexpr std::array LABELS{DEFAULT_CHECK_SERVER, DO_NOT_CHECK};
  // The device checks the server unless told plainly not to.
  static constexpr DeviceCodes<2> DEVICE_CODES{{{{DEFAULT_CHECK_SERVER, '1'}, {DO_NOT_CHECK, '0'}}}, '1'};
};

struct ProxyConnectionType {
  static constexpr std::string_view DIRECT = "Direct Internet connection";
  static constexpr std::string_view AUTOMATIC = "Automatic proxy configuration";
  static constexpr std::string_view AUTO_DISCOVERY = "Web proxy auto-discovery";
  static constexpr std::string_view MANUAL = "Manual proxy configuration";
  // Display order; the device's codes follow another order.
  static constexpr std::array LABELS{DIRECT, AUTOMATIC, AUTO_DISCOVERY, MANUAL};
  static constexpr DeviceCodes<4> DEVICE_CODES{
      {{{DIRECT, '0'}, {AUTOMATIC, '1'}, {AUTO_DISCOVERY, '2'}, {MANUAL, '3'}}}, '0'};
};

static_assert(codes_every_label(WifiSecurity::LABELS, WifiSecurity::DEVICE_CODES));
static_assert(codes_every_label(EapAuthMethod::LABELS, EapAuthMethod::DEVICE_CODES));
static_assert(codes_every_label(EapServerSideCheck::LABELS, EapServerSideCheck::DEVICE_CODES));
static_assert(codes_every_label(ProxyConnectionType::LABELS, ProxyConnectionType::DEVICE_CODES));

}  // namespace brightpass
