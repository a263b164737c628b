# Sourced by the set-up scripts: installs with apt-get the Debian packages that
# the build, the tests and the dictionary build need, skipping what is there.
tavrini_install_deps() {
  local packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libsqlite3-dev zlib1g-dev libbz2-dev libminizip-dev libplist-dev
    libopencc-dev opencc
    rime-data-luna-pinyin rime-data-pinyin-simp rime-data-wubi rime-prelude
    wamerican scowl unicode-data
    libcairo2-dev libpango1.0-dev librsvg2-dev libicu-dev
    fonts-noto-cjk fonts-noto-color-emoji fonts-dejavu-core
    libgtk-4-dev libcanberra-dev xvfb xauth xdotool imagemagick
  )
  tavrini_install_packages "${packages[@]}"
}

# clang with libFuzzer and the sanitizers' runtimes, for scripts/fuzz only.
tavrini_install_fuzz_deps() {
  tavrini_install_packages clang libclang-rt-dev
}

# Installs whichever of the named packages are missing.
tavrini_install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
