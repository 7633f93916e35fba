/*
 * Fills the table with the linked functions' addresses and runs global_init through it, once, in
 * the initializer of a function-local static.
 */
#include "platform/curl_library.hpp"

namespace brightpass {

const CurlLibrary& curl_library() {
  static const CurlLibrary curl = [] {
    CurlLibrary linked{&curl_global_init,   &curl_easy_init,    &curl_easy_cleanup, &curl_easy_setopt,
                       &curl_easy_perform,  &curl_easy_getinfo, &curl_easy_strerror, &curl_slist_append,
                       &curl_slist_free_all, &curl_url,         &curl_url_cleanup,   &curl_url_set,
                       &curl_url_get,        &curl_free,        {}};
    // A failed set-up leaves the pointers filled in; only load_error tells of it.
    if (linked.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) linked.load_error = "could not set up libcurl";
    return linked;
  }();
  return curl;
}

}  // namespace brightpass
