#pragma once

#include <string>
#include <sys/stat.h>

/** The real third-party VST3 effects that tests and benchmarks load, all from Debian's
    zam-plugins package (scripts/setup.sh installs it). A test that needs one skips, naming
    it, when it is not installed, instead of failing for a reason that is not Kelvo's. */
namespace kelvo::test::plugins
{

inline const std::string kFolder = "/usr/lib/vst3/";

inline const std::string kZamComp = kFolder + "ZamComp.vst3";       // mono compressor
inline const std::string kZamCompX2 = kFolder + "ZamCompX2.vst3";   // stereo compressor
inline const std::string kZamEq2 = kFolder + "ZamEQ2.vst3";         // mono equaliser, flat at its defaults
inline const std::string kZamVerb = kFolder + "ZamVerb.vst3";       // stereo reverb
inline const std::string kZaMaximX2 = kFolder + "ZaMaximX2.vst3";   // stereo limiter with look-ahead

/** True when the bundle at `path` is installed. */
inline bool installed (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}

} // namespace kelvo::test::plugins

/** Skips the current test, saying why, when the third-party bundle `path` is missing. */
#define KELVO_REQUIRE_PLUGIN(path)                                                                  \
    if (! kelvo::test::plugins::installed (path))                                                   \
        GTEST_SKIP() << (path) << " is not installed (Debian's zam-plugins provides it)"

/** Skips the current test, saying why, in a build with the address or the thread sanitizer:
    the plug-in then carries the sanitizer's runtime, which a host that is not built with it
    (Ardour and its scanner) refuses to load. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define KELVO_REQUIRE_BUNDLE_WITHOUT_SANITIZER()                                                \
        GTEST_SKIP() << "the plug-in is built with a sanitizer, which a host built "                \
                        "without it cannot load"
#else
    #define KELVO_REQUIRE_BUNDLE_WITHOUT_SANITIZER()
#endif
