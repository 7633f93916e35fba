// Syntax check of an e-mail address (the RFC 5322 address form), made before a configuration is
// handed to a device: the device signs in with this address, so a typo must be caught here.
// Only the form is checked; no server is asked whether the address exists.
// Threads: any; a pure function.
#pragma once

#include <cstddef>
#include <string_view>

namespace brightpass {

inline constexpr std::size_t MAX_EMAIL_LOCAL_PART_BYTES = 64;
inline constexpr std::size_t MAX_EMAIL_DOMAIN_BYTES = 254;

// True when `address` is `local-part "@" domain`, split at the last at sign, where the local
// part is a dot-atom or a quoted string of 1 to 64 bytes and the domain is a dot-atom or a
// bracketed domain literal of 1 to 254 bytes. Comments, folding white space outside quotes,
// the obsolete forms and non-ASCII bytes are refused: a form field holds a bare address.
bool is_valid_email_address(std::string_view address);

}  // namespace brightpass
