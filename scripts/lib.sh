# shellcheck shell=bash
# What the scripts share. Sourcing it moves to the root of the project.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# Debian keeps ip and ptp4l off an ordinary user's path.
PATH=$PATH:/usr/sbin:/sbin

fail() {
  echo "$0: $*" >&2
  exit 1
}

# require PACKAGE...: installs those of the Debian packages that are missing.
require() {
  if ! command -v apt-get >/dev/null; then
    echo "No apt-get here; assuming that you have the likes of: $*" >&2
    return
  fi
  local package missing=() as_root=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null) =~ (^|$'\n')installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  if ((EUID != 0)); then
    command -v sudo >/dev/null || fail "as root, run: apt-get install ${missing[*]}"
    as_root=(sudo)
  fi
  echo "Installing ${missing[*]}"
  local apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=300)
  "${apt[@]}" update
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# build PRESET [TARGET]: configures and builds in build/PRESET.
build() {
  require g++ cmake ninja-build ccache mold pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  cmake --preset "$1" --log-level=WARNING >/dev/null
  cmake --build --preset "$1" --target "${2:-all}"
}
