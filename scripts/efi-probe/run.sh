#!/usr/bin/env bash
# Runs the firmware build's third-party libraries and C runtime, not only
# links them: the probe (Probe.cpp) is built once for the host against
# Debian's libraries and once for the firmware target against the
# firmware build's, the latter as a Windows x64 console program that wine
# runs, and the two outputs must match.  Needs build/efi (make efi); installs
# wine64 and python3 when missing.  Not part of CI (wine is large).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
here="$root/scripts/efi-probe"
efi="${EFI_BUILD:-$root/build/efi}"  # another firmware build directory may be named
work="$root/build/efi-probe"
[ -f "$efi/GraphicalSetup.efi" ] || { echo "efi-probe: build/efi is missing: run make efi first" >&2; exit 1; }

missing=()
for p in wine64 python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "efi-probe: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$work"
cd "$work"
python3 "$here/MakeData.py" ProbeData.h
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for format in elf coff; do
  section=$([ $format = elf ] && echo .rodata || echo .rdata)
  printf '.section %s\n.globl gProbeFontStart\ngProbeFontStart:\n.incbin "%s"\n.globl gProbeFontEnd\ngProbeFontEnd:\n.byte 0\n' \
    "$section" "$font" >"font-$format.S"
done
printf '.section .note.GNU-stack,"",@progbits\n' >>font-elf.S

# Host.
clang++ -std=c++17 -O1 -w -I. -I"$root/include" -I"$root" -I/usr/include/lzma \
  $(pkg-config --cflags cairo freetype2 libpng zlib) \
  "$here/Probe.cpp" "$here/HostMain.cpp" font-elf.S /usr/include/lzma/LzmaDec.c "$root/engine/rtl/Puff.cpp" \
  $(pkg-config --libs cairo freetype2 libpng zlib) -lm -o probe-host

# Firmware target: the product's flags and include paths of build/efi.
stage="$efi/third_party/include"
flags=(--target=x86_64-unknown-windows -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics
       -mno-red-zone -mno-stack-arg-probe -fno-stack-protector -O2 -nostdinc++ -std=c++17 -w -DSETUP_FIRMWARE_BUILD=1
       -I. -I"$root/include" -I"$root"
       -isystem "$root/engine/rtl/efi/libc/include" -isystem "$stage/cairo" -isystem "$stage/pixman-1"
       -isystem "$stage/freetype2" -isystem "$stage" -isystem "$root/cmake/efi/config/lzma" -isystem "$stage/lzma-sdk")
clang++ "${flags[@]}" -c "$here/Probe.cpp" -o probe.obj
clang++ "${flags[@]}" -c "$here/FirmwareMain.cpp" -o main.obj
clang --target=x86_64-unknown-windows -c font-coff.S -o font.obj
printf 'LIBRARY kernel32.dll\nEXPORTS\nGetStdHandle\nWriteFile\nExitProcess\n' >kernel32.def
llvm-dlltool -m i386:x86-64 -d kernel32.def -l kernel32.lib
rtl="$efi/CMakeFiles/setupdrv_obj.dir/engine/rtl"
lld-link /nologo /subsystem:console /nodefaultlib /entry:ProbeEntry /machine:x64 /out:probe-firmware.exe \
  probe.obj main.obj font.obj "$rtl"/*.obj "$rtl"/efi/CompilerRuntime.cpp.obj "$rtl"/efi/libc/*.obj \
  "$efi"/libefi_cairo.a "$efi"/libefi_pixman.a "$efi"/libefi_freetype.a "$efi"/libefi_png.a \
  "$efi"/libefi_zlib.a "$efi"/libefi_lzma.a kernel32.lib

./probe-host >host.txt
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
WINEDEBUG=-all WINEPREFIX="$work/wine" "$wine" ./probe-firmware.exe >firmware.txt 2>wine.log
if diff -u host.txt firmware.txt; then
  echo "efi-probe: the firmware build's output matches the host's ($(wc -l <host.txt) lines)"
else
  echo "efi-probe: the firmware build's output differs from the host's" >&2
  exit 1
fi
