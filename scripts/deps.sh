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
    libgtk-4-dev libx11-dev libcanberra-dev xvfb xauth xdotool imagemagick
  )
  tavrini_install_packages "${packages[@]}"
}

# clang with libFuzzer and the sanitizers' runtimes, for scripts/fuzz only.
tavrini_install_fuzz_deps() {
  tavrini_install_packages clang libclang-rt-dev
}

# Installs whichever of the named packages are missing. One query answers for
# all of them: what is installed is known in a few milliseconds, so a set-up
# that finds everything there costs next to nothing.
tavrini_install_packages() {
  local -A installed=()
  local package status
  # A name that dpkg does not know is reported on stderr and makes the exit
  # status 1; it is simply not installed.
  while read -r package status; do
    if [ "$status" = installed ]; then installed[$package]=1; fi
  done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null || true)
  local missing=()
  for package in "$@"; do
    if [ -z "${installed[$package]:-}" ]; then missing+=("$package"); fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  tavrini_apt_get update
  tavrini_apt_get install -y --no-install-recommends "${missing[@]}"
}

# The locks that apt and dpkg take (fcntl locks): while another package
# manager holds one (on a fresh machine, often the upgrades run after boot),
# apt-get fails at once with "Could not get lock".
tavrini_apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock
  /var/cache/apt/archives/lock)

# Prints "LOCK PID" for the first of those locks that a process holds, and
# fails when none is held. It reads /proc/locks, where each lock is listed by
# the device and inode of its file.
tavrini_apt_lock_holder() {
  local lock id pid
  for lock in "${tavrini_apt_locks[@]}"; do
    id=$(stat -L -c '%Hd %Ld %i' "$lock" 2>/dev/null) || continue
    # shellcheck disable=SC2086
    id=$(printf '%02x:%02x:%s' $id)
    pid=$(awk -v id="$id" '($2 == "POSIX" || $2 == "OFDLCK") && $6 == id { print $5; exit }' \
      /proc/locks 2>/dev/null)
    if [ -n "$pid" ]; then
      echo "$lock $pid"
      return 0
    fi
  done
  return 1
}

# apt-get with its arguments, as root. While another package manager holds
# the package locks it waits (saying so once, on stderr), up to half an hour,
# then runs; a run that lost the locks to another manager meanwhile is run
# again, which is safe: update and install only do what is left to do.
tavrini_apt_get() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  local deadline=$((SECONDS + 1800)) said="" holder lock pid name status
  while :; do
    while holder=$(tavrini_apt_lock_holder) && [ $SECONDS -lt $deadline ]; do
      if [ -z "$said" ]; then
        read -r lock pid <<<"$holder"
        name=$(cat "/proc/$pid/comm" 2>/dev/null || true)
        echo "waiting for another package manager to finish ($lock is held by process $pid${name:+ ($name)})…" >&2
        said=1
      fi
      sleep 2
    done
    # apt-get waits for dpkg's lock itself too, should another manager take
    # it in between; the lists lock of an update it does not wait for.
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 "$@" || status=$?
    if [ $status -eq 0 ] || [ $SECONDS -ge $deadline ] || ! tavrini_apt_lock_holder >/dev/null; then
      return $status
    fi
  done
}
