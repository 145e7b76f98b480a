#!/usr/bin/env bash
# Installs everything Kelvo's build, tests and benchmarks need, from Debian's packages.
# Idempotent: quiet when all is present; refreshes the package lists only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  juce-modules-source            # JUCE 7.0.5 modules and CMake support
  libcurl4-gnutls-dev            # curl's header for the view's downloads (libcurl is loaded at run time)
  libfreetype-dev libfontconfig1-dev libasound2-dev
  libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libgl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev                   # benchmark comparison only
  zam-plugins                    # real third-party VST3 effects for tests
  ardour                         # its headless VST3 scanner loads the plug-in as a DAW would
  python3 python3-minimal        # JSON validity checks with an independent parser
  dpf-source                     # nanovg and its OpenGL 3 back end, compiled into the view
  libgl1-mesa-dri xvfb xauth     # software OpenGL on a virtual display for the view's tests
  libglib2.0-bin                 # gsettings, which the framework runs as a window comes up (a window test)
)

apt_install() {
  echo "setup: installing $*"
  export DEBIAN_FRONTEND=noninteractive
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  apt_install "${missing[@]}"
fi

# The view's fonts come from the npm registry at configure time (view/fonts/package.json and
# its lock file). Node.js may have come from elsewhere with its own npm, which Debian's npm
# would fight: Debian's is installed only when no npm is found at all.
if ! command -v npm >/dev/null 2>&1; then
  apt_install npm
fi
