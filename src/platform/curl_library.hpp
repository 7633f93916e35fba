// The libcurl functions the HTTP client calls, reached through one table. Where libcurl is a
// shared library of the system (Linux) it is opened on the first request, not at start-up: it
// brings the TLS, Kerberos, LDAP and SSH libraries along, and a start that asks nothing over the
// network before the window opens never needs them. Where it is linked in (Windows) the table
// points at the linked functions.
// Threads: any thread; the first call opens and sets up libcurl, the others wait for it.
#pragma once

#include <curl/curl.h>

#include <string>

namespace brightpass {

struct CurlLibrary {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_free) free = nullptr;
  std::string load_error;  // empty when every function was found and libcurl is set up
};

// Opened and set up (curl_global_init) once for the process.
const CurlLibrary& curl_library();

}  // namespace brightpass
