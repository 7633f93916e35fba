// The page's messages: one small struct per thing that can happen to the form, named for what
// happened. Values, copied freely. The debug form names the variant (and for a worker's news
// its kind) and never prints the payload of a password message.
#pragma once

#include <string>
#include <variant>

#include "base/worker_news.hpp"

namespace brightpass {

// Each use makes a distinct type, even where the payload is the same, so a visitor can tell
// messages apart by type alone. The struct stays an aggregate, built as WifiSsidChanged{"Office"},
// and the semicolon comes from the place of use.
#define BRIGHTPASS_TEXT_MESSAGE(Name)                 \
  struct Name {                                       \
    std::string value;                                \
    bool operator==(const Name&) const = default;     \
  }
// The initializer makes a flag message built without a value hold false rather than an
// indeterminate bool.
#define BRIGHTPASS_FLAG_MESSAGE(Name)                 \
  struct Name {                                       \
    bool value = false;                               \
    bool operator==(const Name&) const = default;     \
  }
// With no members to compare, two messages of the same empty type are always equal.
#define BRIGHTPASS_EMPTY_MESSAGE(Name)                \
  struct Name {                                       \
    bool operator==(const Name&) const = default;     \
  }

BRIGHTPASS_TEXT_MESSAGE(WifiSsidChanged);
BRIGHTPASS_TEXT_MESSAGE(WifiPasswordChanged);
BRIGHTPASS_TEXT_MESSAGE(ServiceEmailChanged);
BRIGHTPASS_TEXT_MESSAGE(ServicePasswordChanged);
// News from a worker thread, as it came through the status channel.
struct StatusUpdated {
  WorkerNews news;
  bool operator==(const StatusUpdated&) const = default;
};
BRIGHTPASS_FLAG_MESSAGE(KeepValuesToggled);
BRIGHTPASS_FLAG_MESSAGE(SSOToggled);
BRIGHTPASS_EMPTY_MESSAGE(SaveButtonPressed);
BRIGHTPASS_EMPTY_MESSAGE(ClearButtonPressed);
BRIGHTPASS_TEXT_MESSAGE(WifiSecurityUpdated);
BRIGHTPASS_TEXT_MESSAGE(EapMethodUpdated);
BRIGHTPASS_TEXT_MESSAGE(EapAuthMethodUpdated);
BRIGHTPASS_TEXT_MESSAGE(EapServerSideCheckUpdated);
BRIGHTPASS_TEXT_MESSAGE(EapAccountIdentityChanged);
BRIGHTPASS_TEXT_MESSAGE(EapAccountIdentityPasswordChanged);
BRIGHTPASS_FLAG_MESSAGE(PeapIdentitySameAsServiceAccountToggled);
BRIGHTPASS_EMPTY_MESSAGE(SupportWebsiteButtonPressed);
BRIGHTPASS_EMPTY_MESSAGE(EmailSupportButtonPressed);
BRIGHTPASS_TEXT_MESSAGE(ProxyConnectionTypeUpdated);
BRIGHTPASS_TEXT_MESSAGE(ProxyAutoConfigUrlChanged);
BRIGHTPASS_TEXT_MESSAGE(ProxyManualAddressChanged);
BRIGHTPASS_TEXT_MESSAGE(ProxyManualPortChanged);

#undef BRIGHTPASS_TEXT_MESSAGE
#undef BRIGHTPASS_FLAG_MESSAGE
#undef BRIGHTPASS_EMPTY_MESSAGE

using PageMessage =
    std::variant<WifiSsidChanged, WifiPasswordChanged, ServiceEmailChanged, ServicePasswordChanged, StatusUpdated,
                 KeepValuesToggled, SSOToggled, SaveButtonPressed, ClearButtonPressed, WifiSecurityUpdated,
                 EapMethodUpdated, EapAuthMethodUpdated, EapServerSideCheckUpdated, EapAccountIdentityChanged,
                 EapAccountIdentityPasswordChanged, PeapIdentitySameAsServiceAccountToggled,
                 SupportWebsiteButtonPressed, EmailSupportButtonPressed, ProxyConnectionTypeUpdated,
                 ProxyAutoConfigUrlChanged, ProxyManualAddressChanged, ProxyManualPortChanged>;

// For example `WifiSsidChanged("Office")`, `SSOToggled(true)`, `SaveButtonPressed`,
// `ServicePasswordChanged(<hidden>)`, `StatusUpdated(WaitBegun("Waiting …", 3000ms))`.
std::string debug_string(const PageMessage& message);

}  // namespace brightpass
