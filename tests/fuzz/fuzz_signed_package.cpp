// Correctly signed update packages, then changed: each input names an executable and a version,
// the target signs them with the fixed key as the maker's release command would, and the rest
// of the input is a list of edits (flip, set, insert, erase, cut, append, rewrite the version
// length) applied to the signed package. The fuzzer thus always works on a valid package.
//
// Invariant: the signed package opens to exactly the executable and version that were signed
// (when the version fits), and it is installable exactly when its executable is non-empty and
// its version newer than the running one. After the edits, the package is accepted only if its
// bytes equal the original: every change, however small, is refused.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "functions/self_updater/update_package.hpp"
#include "functions/self_updater/version_check.hpp"
#include "fuzz_check.hpp"
#include "fuzz_key_pair.hpp"

namespace {

constexpr std::string_view OWN_VERSION = "1.4.5";
const char* const VERSIONS[] = {"1.4.6", "1.5.0", "2.0.0", "1.4.5", "1.4.4", "+1.4.06", "1.4", "1.4.5.1", "x.y.z"};

void edit(std::string& package, FuzzedDataProvider& input) {
  const auto at = [&] { return input.ConsumeIntegralInRange<std::size_t>(0, package.size()); };
  switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0:  // flip some bits of one byte
      if (!package.empty()) {
        const std::size_t i = at() % package.size();
        package[i] = static_cast<char>(package[i] ^ std::max<std::uint8_t>(1, input.ConsumeIntegral<std::uint8_t>()));
      }
      break;
    case 1:  // set one byte
      if (!package.empty()) package[at() % package.size()] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
      break;
    case 2: {  // insert bytes
      const std::size_t i = at();
      package.insert(i, input.ConsumeRandomLengthString(16));
      break;
    }
    case 3: {  // erase a range
      const std::size_t i = at();
      package.erase(i, input.ConsumeIntegralInRange<std::size_t>(0, 80));
      break;
    }
    case 4:  // cut the end
      package.resize(at());
      break;
    case 5:  // append
      package += input.ConsumeRandomLengthString(80);
      break;
    case 6: {  // rewrite the version length in its place, as a forger moving the border would
      constexpr std::size_t FROM_END = 4 + brightpass::UPDATE_SIGNATURE_BYTES + brightpass::UPDATE_PACKAGE_MAGIC.size();
      if (package.size() >= FROM_END) {
        const auto length = input.ConsumeIntegral<std::uint32_t>();
        for (std::size_t i = 0; i < 4; ++i) {
          package[package.size() - FROM_END + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        }
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string version = input.ConsumeBool() ? VERSIONS[input.ConsumeIntegralInRange<std::size_t>(0, 8)]
                                                  : input.ConsumeRandomLengthString(80);
  const std::string executable = input.ConsumeRandomLengthString(512);
  const std::string& key = brightpass::fuzz::fuzz_key_pair().public_key_base64;

  const std::string original = brightpass::fuzz::signed_package(executable, version);
  const auto opened = brightpass::open_update_package(original, key);
  FUZZ_CHECK(opened.has_value() == (version.size() <= brightpass::MAX_UPDATE_VERSION_BYTES));
  if (opened) FUZZ_CHECK(opened->executable == executable && opened->version == version);
  const auto newer = brightpass::is_newer_version(version, OWN_VERSION);
  const bool installable = opened && !executable.empty() && newer && *newer;
  FUZZ_CHECK(brightpass::verify_update_package(original, key, OWN_VERSION).has_value() == installable);

  std::string changed = original;
  for (int edits = 0; edits < 8 && input.remaining_bytes() > 0; ++edits) edit(changed, input);
  if (brightpass::open_update_package(changed, key)) FUZZ_CHECK(changed == original);
  if (brightpass::verify_update_package(changed, key, OWN_VERSION)) FUZZ_CHECK(changed == original);
  return 0;
}
