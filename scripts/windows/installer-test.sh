#!/usr/bin/env bash
# Checks the Windows installer that scripts/windows/build.sh made, under wine in a new wine
# prefix: a silent install per user with an IT department's brightpass.ini beside the installer,
# the installed copy opens its window, the release command signs the shipped executable, and the
# uninstaller removes everything. Needs an X display: runs itself under xvfb-run when there is none.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
setup=build-windows/Brightpass-Setup-$version.exe
[[ -f "$setup" ]] || { echo "no $setup: run scripts/windows/build.sh first" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0 failed=0
check() {
  local what=$1; shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}

wineboot -i >/dev/null 2>&1
wineserver -w
user=$(wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r')
profile=$WINEPREFIX/drive_c/users/$user
installed=$profile/AppData/Local/Programs/Brightpass
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Brightpass.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightpass'

# As an IT department hands it out: the installer with its settings beside it.
mkdir -p "$work/share"
cp "$setup" "$work/share/"
printf 'support_website_url = https://support.example.com/\n' > "$work/share/brightpass.ini"
wine "$work/share/$(basename "$setup")" /S
wineserver -w

check "the executable is installed" test -f "$installed/brightpass.exe"
check "the installed files are the package's" diff -r --exclude=brightpass.ini --exclude=uninstall.exe \
  build-windows/package "$installed"
check "brightpass.ini is copied beside the executable" cmp "$work/share/brightpass.ini" "$installed/brightpass.ini"
check "the uninstaller is installed" test -f "$installed/uninstall.exe"
check "the Start-menu entry exists" test -f "$shortcut"
listed() { wine reg query "$key" /v UninstallString >/dev/null 2>&1; }
unlisted() { ! listed; }
check "Add/Remove Programs lists it" listed

# The installed copy starts and shows its window.
wine "$installed/brightpass.exe" &
app=$!
if timeout 120 xdotool search --sync --onlyvisible --name '^Talvor Brightpass' >/dev/null; then
  passed=$((passed + 1))
  if [[ -n "${BRIGHTPASS_SCREENSHOT:-}" ]]; then import -window root "$BRIGHTPASS_SCREENSHOT"; fi
else
  failed=$((failed + 1))
  echo "FAILED: the installed copy opens its window" >&2
fi
kill "$app" 2>/dev/null || true
wineserver -k 2>/dev/null || true
wait "$app" 2>/dev/null || true

# The release command signs the executable that installations run (its DLLs are the installed set,
# and it imports only what they export).
# It finds the C++ runtime where the build does (cmake/wine-run.sh).
release=(cmake/wine-run.sh "${BRIGHTPASS_WINDOWS_DEPS:-$HOME/.cache/brightpass-windows}" build-windows/tools/brightpass_release.exe)
if [[ -f build-windows/tools/brightpass_release.exe ]]; then
  check "keygen" "${release[@]}" keygen "$(winepath -w "$work/maker.key")"
  check "the shipped executable can be signed" "${release[@]}" sign --platform windows \
    --installed-exports "$(winepath -w packaging/windows/installed-exports.txt)" \
    "$(winepath -w "$work/maker.key")" "$(winepath -w "$installed/brightpass.exe")" "$version" \
    "$(winepath -w "$work/package")"
fi

# What the self-update leaves beside the executable goes with the rest.
touch "$installed/brightpass.exe.old"
wine "$installed/uninstall.exe" /S
wineserver -w
check "the uninstaller removes the installation folder" test ! -e "$installed"
check "the uninstaller removes the Start-menu entry" test ! -e "$shortcut"
check "the uninstaller removes the Add/Remove Programs entry" unlisted

echo "installer: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
