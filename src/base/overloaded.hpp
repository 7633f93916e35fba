// The visitor helper for std::visit over message variants: one lambda per alternative and no
// catch-all, so a new message does not compile until every visit handles it.
#pragma once

namespace brightpass {

template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace brightpass
