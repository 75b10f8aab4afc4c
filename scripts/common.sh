# Shared by scripts/run and scripts/test: install what is missing, then build.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${HYJF_BUILD:-$ROOT/build}

PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libpq-dev
          libxlsxwriter-dev libzip-dev zlib1g-dev libgl1-mesa-dev
          qt6-charts-dev libqt6opengl6-dev)

# What the program needs at run time and does not link (drivers, fonts, translations) is
# listed once, in packaging/runtime-packages, which the Debian package depends on; the
# first choice of each line is installed here.
runtime_packages() {
  sed -e 's/#.*//' -e 's/|.*//' "$ROOT/packaging/runtime-packages"
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" $(runtime_packages) "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}
