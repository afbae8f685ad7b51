# Shared by run.sh and test.sh: installs the Debian packages that are missing
# and builds the project into build/ (run.sh only the program, test.sh all).
KESP_PACKAGES="cmake g++ make pkg-config qtbase5-dev qtbase5-dev-tools libqt5svg5-dev libqt5opengl5-dev libxcb1-dev
 libmpv-dev ffmpeg xvfb xauth libgl1-mesa-dri libglx-mesa0 libegl1 dbus-daemon dbus-x11
 fonts-dejavu-core fonts-inconsolata fonts-liberation fontconfig librsvg2-bin qttranslations5-l10n openbox wmctrl"

kesp_install_missing() {
  local missing=""
  for p in $KESP_PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  # shellcheck disable=SC2086
  $sudo apt-get install -y --no-install-recommends $missing
}

# kesp_build [TARGET...]: builds the targets named, or all of them (the tests
# too) when none is named. A configured tree is not configured again: its build
# runs CMake itself when a CMakeLists.txt or the set of sources has changed.
kesp_build() {
  if [ ! -f build/CMakeCache.txt ] || [ ! -f build/Makefile ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  if [ "$#" -eq 0 ]; then
    cmake --build build -j"$(nproc)"
  else
    cmake --build build -j"$(nproc)" --target "$@"
  fi
}
