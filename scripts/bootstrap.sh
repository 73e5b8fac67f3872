#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
#   scripts/bootstrap.sh       the packages of every build
#   scripts/bootstrap.sh efi   also the sources of the third-party libraries
#                              that the firmware build compiles for its target
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
  clang lld cmake ninja-build make pkg-config
  libgtest-dev googletest libbenchmark-dev
  libcairo2-dev libpixman-1-dev libfreetype-dev libpng-dev zlib1g-dev libssl-dev
  lzma-dev uthash-dev libsdl2-dev libjpeg62-turbo-dev
  fonts-dejavu-core fonts-droid-fallback libjpeg-turbo-progs
  qemu-system-x86 ovmf mtools
  dnsmasq-base nginx-light bind9-dnsutils curl pppoe
)
[ "${1:-}" = efi ] && packages+=(dpkg-dev llvm)

sudo=""
as_root() {
  if [ "$(id -u)" -ne 0 ] && [ -z "$sudo" ]; then
    command -v sudo >/dev/null || { echo "bootstrap: need root or sudo to $1" >&2; exit 1; }
    sudo="sudo"
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  as_root "install ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  # The network tests start their own servers: the packages must not leave
  # a system service running (nginx's would take port 80).
  policy=/usr/sbin/policy-rc.d
  own_policy=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null && $sudo chmod 755 "$policy" && own_policy=1
  fi
  status=0
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || status=$?
  [ -n "$own_policy" ] && $sudo rm -f "$policy"
  [ $status -eq 0 ] || exit $status
fi
[ "${1:-}" = efi ] || exit 0

# ---- Sources of the firmware build's third-party libraries ------------------
# The Debian source packages of the installed -dev packages, unpacked with
# their Debian patches into build/third_party/<source package>, each with a
# .debian-version stamp.  Nothing is fetched when the stamps match.  Output
# goes to build/third_party/fetch.log; a failure is one line on stderr.
dest="$root/build/third_party"
libraries=(libcairo2-dev libpixman-1-dev libfreetype-dev libpng-dev zlib1g-dev)
mkdir -p "$dest"
exec 9>"$dest/.lock"
flock 9

wanted=()
for p in "${libraries[@]}"; do
  read -r src ver < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$p")
  if [ "$(head -n 1 "$dest/$src/.debian-version" 2>/dev/null)" != "$ver" ]; then
    wanted+=("$src=$ver")
  fi
done
[ ${#wanted[@]} -eq 0 ] && exit 0

log="$dest/fetch.log"
: >"$log"
fail() { echo "bootstrap: cannot fetch the third-party sources (${wanted[*]}): $1; see $log" >&2; exit 1; }

# apt-get source needs source indexes: mirror the distribution's configured
# suites as deb-src in a list of our own, once.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
srclist=/etc/apt/sources.list.d/graphical-setup-deb-src.sources
if ! apt-cache showsrc --only-source "${wanted[0]%%=*}" >/dev/null 2>&1; then
  as_root "enable deb-src"
  stanzas="$(
    for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && [ "$f" != "$srclist" ] && cat "$f" && echo; done
    # One-line sources.list entries as deb822 stanzas.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '$1 == "deb" { i = 2; opts = "";
             if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
             printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:", $i, $(i+1);
             for (j = i + 2; j <= NF; j++) printf " %s", $j; printf "\n";
             if (match(opts, /signed-by=[^] ]*/)) printf "Signed-By: %s\n", substr(opts, RSTART + 10, RLENGTH - 10);
             printf "\n" }' "$f"
    done)"
  # Keep the stanzas of binary archives of this distribution's suites; turn
  # each into its source twin.
  printf '%s\n' "$stanzas" | awk -v code="$codename" '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && enabled != "no" && suites != "") {
        n = split(suites, s, " "); keep = "";
        for (k = 1; k <= n; k++) if (s[k] ~ ("^" code "(-updates|-security|-backports)?$")) keep = keep " " s[k];
        if (keep != "") {
          printf "Types: deb-src\nURIs: %s\nSuites:%s\nComponents: %s\n", uris, keep, comps;
          if (signed != "") printf "Signed-By: %s\n", signed;
          printf "\n";
        }
      }
      types = uris = suites = comps = signed = enabled = "";
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    { key = tolower($1); sub(/^[^:]*:[ \t]*/, ""); }
    key == "types:" { types = $0 } key == "uris:" { uris = $0 } key == "suites:" { suites = $0 }
    key == "components:" { comps = $0 } key == "signed-by:" { signed = $0 } key == "enabled:" { enabled = tolower($0) }
    END { flush() }' >"$dest/deb-src.sources"
  [ -s "$dest/deb-src.sources" ] || fail "no Debian suite is configured in /etc/apt"
  $sudo install -m 0644 "$dest/deb-src.sources" "$srclist"
  $sudo apt-get update -qq >>"$log" 2>&1 || fail "apt-get update failed"
fi

work="$dest/.fetch"
rm -rf "$work"

# Fetches and unpacks one source package version into $work/$1; fails
# quietly.  A package whose Debian diff the archive does not serve is taken
# as its upstream tarball (checked against the .dsc's checksum).
fetch_one() {
  local src="${1%%=*}" orig
  rm -rf "${work:?}/$src"
  mkdir -p "$work/$src"
  (cd "$work/$src" && apt-get source -q --only-source "$1" >>"$log" 2>&1) && return 0
  orig="$(find "$work/$src" -maxdepth 1 -name '*.orig.tar.*' | head -n 1)"
  [ -n "$orig" ] && grep -q "$(sha256sum "$orig" | cut -d' ' -f1)" "$work/$src"/*.dsc 2>/dev/null || return 1
  find "$work/$src" -mindepth 1 -maxdepth 1 -type d -exec rm -rf {} +
  tar -xf "$orig" -C "$work/$src" || return 1
  echo "bootstrap: $1: upstream tarball only (no Debian diff)" >>"$log"
}

for item in "${wanted[@]}"; do
  src="${item%%=*}"
  ver="${item#*=}"
  # The installed revision first, then the archive's other revisions of the
  # same upstream version, newest first: stable updates replace old ones.
  upstream="${ver#*:}"
  upstream="${upstream%-*}"
  available="$(apt-cache showsrc --only-source "$src" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vr)"
  candidates=()
  for v in $available; do
    u="${v#*:}"
    if [ "$v" = "$ver" ]; then
      candidates=("$v" ${candidates[@]+"${candidates[@]}"})
    elif [ "${u%-*}" = "$upstream" ]; then
      candidates+=("$v")
    fi
  done
  got=""
  for v in ${candidates[@]+"${candidates[@]}"}; do
    if fetch_one "$src=$v"; then
      got="$v"
      break
    fi
  done
  [ -n "$got" ] || fail "no revision of $src $upstream could be fetched"
  unpacked="$(find "$work/$src" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
  [ -n "$unpacked" ] || fail "$src=$got unpacked nothing"
  rm -rf "${dest:?}/$src"
  mv "$unpacked" "$dest/$src"
  # First line: the installed version it stands for; second: the one fetched.
  printf '%s\n%s\n' "$ver" "$got" >"$dest/$src/.debian-version"
done
rm -rf "$work"
