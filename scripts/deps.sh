# Debian packages the build, the tests and the start script need (lld links faster than the
# default linker; the build uses it when present).
TESSALY_PACKAGES="cmake ninja-build g++ lld qt6-base-dev qt6-serialport-dev \
libgtest-dev xvfb xauth imagemagick fonts-dejavu-core"

install_deps() {
  local missing=()
  for p in $TESSALY_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}
