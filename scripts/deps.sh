# Debian packages the build, the tests and the start script need (lld links faster than the
# default linker; the build uses it when present). The tests of tests/window_manager run the
# program under Xvfb with openbox and again with xfwm4 (which reads its settings from xfconf
# over a session bus of its own, dbus-run-session), whose stacking they read and whose windows
# they click through xcb and XTEST (libxcb-xtest0-dev); the file dialogs also on GTK-based
# desktops, with the GTK platform theme that Debian's Qt recommends (qt6-gtk-platformtheme).
TESSALY_PACKAGES="cmake ninja-build g++ lld qt6-base-dev qt6-serialport-dev libfontconfig-dev \
libgtest-dev xvfb xauth imagemagick fonts-dejavu-core fonts-dejavu-extra fonts-droid-fallback \
fonts-urw-base35 openbox xfwm4 xfconf dbus-daemon qt6-gtk-platformtheme libxcb1-dev libxcb-xtest0-dev"
# The benchmarks need nothing more (start-up is measured under openbox, as a user sees it).
TESSALY_BENCH_PACKAGES=""

install_deps() {
  install_packages $TESSALY_PACKAGES
}

install_bench_deps() {
  install_packages $TESSALY_PACKAGES $TESSALY_BENCH_PACKAGES
}

install_packages() {
  local missing=()
  for p in "$@"; do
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
