#pragma once

// The type checks of curl's header turn curl_easy_setopt into a macro that calls the real
// function; every call here goes through a pointer loaded at run time instead.
#ifndef CURL_DISABLE_TYPECHECK
 #define CURL_DISABLE_TYPECHECK 1
#endif
#include <curl/curl.h>

/** libcurl, loaded with dlopen the first time a download needs it.

    Nothing built here links libcurl: KelvoCli must not need it, and a plug-in that does not
    load in a host without it would be worse than one that shows no update notice. So the
    library is looked up by name on the first download, every function the downloads use is
    resolved, and the whole set is kept for the life of the process (curl keeps global state
    that must not go away under a host that may use it too). When any piece is missing,
    downloads simply fail. */
namespace kelvo::ui::curl
{

struct Functions
{
    decltype (&::curl_easy_init) easyInit = nullptr;
    decltype (&::curl_easy_setopt) easySetopt = nullptr;
    decltype (&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype (&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype (&::curl_multi_init) multiInit = nullptr;
    decltype (&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype (&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype (&::curl_multi_perform) multiPerform = nullptr;
    decltype (&::curl_multi_poll) multiPoll = nullptr;
    decltype (&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype (&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype (&::curl_multi_cleanup) multiCleanup = nullptr;
};

/** The loaded functions, or null when no usable libcurl is installed (one with the multi
    interface's poll and wake-up, 7.68 or later). Loads on the first call; thread-safe. */
const Functions* functions();

} // namespace kelvo::ui::curl
