/*
 * Opens libcurl on the first call of curl_library, looks up each table entry by name, then runs
 * libcurl's global set-up. The first error is kept in load_error. The table stays in a static, so
 * a failed load is not tried again.
 */
#include "platform/curl_library.hpp"

#include <dlfcn.h>

namespace brightpass {

namespace {

// The soname of libcurl's ABI 4, the one these headers describe.
constexpr const char* CURL_SONAME = "libcurl.so.4";

// Function is deduced from the table's field, so the cast takes that field's type; the compiler
// cannot check that the name matches it.
template <typename Function>
void find(void* library, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr && error.empty()) error = std::string("libcurl lacks ") + name;
}

CurlLibrary open_curl() {
  CurlLibrary curl;
  // Never closed: it stays for the rest of the process, as a linked library would.
  void* library = dlopen(CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // Reading dlerror clears it, so the text is fetched once and kept.
    const char* reason = dlerror();
    curl.load_error = std::string("could not load ") + CURL_SONAME + ": " + (reason ? reason : "unknown error");
    return curl;
  }
  std::string& e = curl.load_error;
  find(library, "curl_global_init", curl.global_init, e);
  find(library, "curl_easy_init", curl.easy_init, e);
  find(library, "curl_easy_cleanup", curl.easy_cleanup, e);
  find(library, "curl_easy_setopt", curl.easy_setopt, e);
  find(library, "curl_easy_perform", curl.easy_perform, e);
  find(library, "curl_easy_getinfo", curl.easy_getinfo, e);
  find(library, "curl_easy_strerror", curl.easy_strerror, e);
  find(library, "curl_slist_append", curl.slist_append, e);
  find(library, "curl_slist_free_all", curl.slist_free_all, e);
  find(library, "curl_url", curl.url, e);
  find(library, "curl_url_cleanup", curl.url_cleanup, e);
  find(library, "curl_url_set", curl.url_set, e);
  find(library, "curl_url_get", curl.url_get, e);
  find(library, "curl_free", curl.free, e);
  // The test of e comes first: after a failed lookup global_init itself may be null.
  if (e.empty() && curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) e = "could not set up libcurl";
  return curl;
}

}  // namespace

const CurlLibrary& curl_library() {
  static const CurlLibrary curl = open_curl();
  return curl;
}

}  // namespace brightpass
