#include "CurlLibrary.h"

#include <dlfcn.h>

#include <initializer_list>

namespace kelvo::ui::curl
{
namespace
{

template <typename Fn>
bool resolve (void* library, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn> (::dlsym (library, name));
    return fn != nullptr;
}

bool resolveAll (void* library, Functions& f)
{
    return resolve (library, "curl_easy_init", f.easyInit)
        && resolve (library, "curl_easy_setopt", f.easySetopt)
        && resolve (library, "curl_easy_getinfo", f.easyGetinfo)
        && resolve (library, "curl_easy_cleanup", f.easyCleanup)
        && resolve (library, "curl_multi_init", f.multiInit)
        && resolve (library, "curl_multi_add_handle", f.multiAddHandle)
        && resolve (library, "curl_multi_remove_handle", f.multiRemoveHandle)
        && resolve (library, "curl_multi_perform", f.multiPerform)
        && resolve (library, "curl_multi_poll", f.multiPoll)
        && resolve (library, "curl_multi_wakeup", f.multiWakeup)
        && resolve (library, "curl_multi_info_read", f.multiInfoRead)
        && resolve (library, "curl_multi_cleanup", f.multiCleanup);
}

const Functions* load()
{
    // Debian's runtime packages: the OpenSSL build, the GnuTLS build, then whatever the
    // development link points at.
    for (const char* name : { "libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so" })
    {
        void* library = ::dlopen (name, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            continue;

        static Functions loaded;
        decltype (&::curl_global_init) globalInit = nullptr;
        if (! resolve (library, "curl_global_init", globalInit) || ! resolveAll (library, loaded))
        {
            loaded = {};
            ::dlclose (library);
            continue;
        }

        // Done once here, under the static's guard: older curls initialise lazily and not
        // thread-safely on the first handle. Never cleaned up (the host may use curl too), and
        // the library stays loaded whatever the outcome.
        if (globalInit (CURL_GLOBAL_DEFAULT) == CURLE_OK)
            return &loaded;
        return nullptr;
    }
    return nullptr;
}

} // namespace

const Functions* functions()
{
    static const Functions* const loaded = load();
    return loaded;
}

} // namespace kelvo::ui::curl
