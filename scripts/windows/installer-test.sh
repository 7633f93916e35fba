#!/usr/bin/env bash
# Checks the Windows installer that scripts/windows/build.sh made, under wine in a new wine
# prefix: a silent install per user with an IT department's brightpass.ini beside the installer,
# the installed copy opens its window; while it runs, a silent install and a silent uninstall
# both fail and change nothing; once it is closed, both succeed; the release command signs the
# shipped executable. Needs an X display: runs itself under xvfb-run when there is none.
#
# BRIGHTPASS_WINDOWS_BUILD names another build folder (default build-windows) that holds
# CMakeCache.txt, package/ and the installer.
set -euo pipefail
cd "$(dirname "$0")/../.."

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

build=${BRIGHTPASS_WINDOWS_BUILD:-build-windows}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/Brightpass-Setup-$version.exe
[[ -f "$setup" ]] || { echo "no $setup: run scripts/windows/build.sh first" >&2; exit 1; }

source scripts/windows/check-lib.sh

wineboot -i >/dev/null 2>&1
wineserver -w
user=$(windows_user)
profile=$WINEPREFIX/drive_c/users/$user
installed=$profile/AppData/Local/Programs/Brightpass
menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
shortcut="$menu/Talvor Brightpass Configuration App.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightpass'
registered() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
is_registered() { [[ "$(registered "$1")" == "$2" ]]; }

# As an IT department hands it out: the installer with its settings beside it.
mkdir -p "$work/share"
cp "$setup" "$work/share/"
printf 'support_website_url = https://support.example.com/\n' > "$work/share/brightpass.ini"
install_silently() { wine "$work/share/$(basename "$setup")" /S; }
# As Add/Remove Programs and deployment tools uninstall: the registered command, whose status is
# the uninstaller's own.
uninstall_silently() {
  local command exe arguments
  command=$(registered QuietUninstallString)
  exe=${command#\"}; exe=${exe%%\"*}
  read -ra arguments <<<"${command#\"$exe\"}"
  wine "$exe" "${arguments[@]}"
}
# Both run in place (see the installer script), so the status is the outcome. A finished
# uninstaller leaves a process that removes it once it has ended: wait for that one too.
succeeds() { "$@" && wineserver -w; }
fails() { ! "$@"; }

# Windows shows a program's icon from its resources, where it is stored as the images are.
carries_app_icon() {
  perl -e 'local $/; open(my $i, "<:raw", $ARGV[0]) or die; my $png = <$i>;
           open(my $f, "<:raw", $ARGV[1]) or die; exit(index(<$f>, $png) < 0 ? 1 : 0)' \
    resources/icons/brightpass-256.png "$1"
}

check "the installer shows the app's icon" carries_app_icon "$setup"
check "a silent install succeeds" succeeds install_silently
check "the executable is installed" test -f "$installed/brightpass.exe"
check "the installed files are the package's" diff -r --exclude=brightpass.ini --exclude=uninstall.exe \
  "$build/package" "$installed"
check "brightpass.ini is copied beside the executable" cmp "$work/share/brightpass.ini" "$installed/brightpass.ini"
check "the uninstaller is installed" test -f "$installed/uninstall.exe"
check "the uninstaller shows the app's icon" carries_app_icon "$installed/uninstall.exe"
check "the Start-menu entry is named as the window" test -f "$shortcut"
check "Add/Remove Programs lists it" is_registered DisplayName "Talvor Brightpass Configuration App"
check "Add/Remove Programs names its publisher" is_registered Publisher "Talvor"
check "Add/Remove Programs shows its version" is_registered DisplayVersion "$version"

# An installation that a finished install or uninstall would change: older file times and
# another version in Add/Remove Programs.
find "$installed" -exec touch -h -d @1000000000 {} +
wine reg add "$key" /v DisplayVersion /d 0.0.1 /f >/dev/null 2>&1
state() {
  (cd "$installed" && find . -printf '%p %s %T@\n' | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort)
  registered DisplayVersion
  ls "$menu"
}
before=$(state)
unchanged() { [[ "$(state)" == "$before" ]]; }

# The installed copy starts and shows its window.
wine "$installed/brightpass.exe" &
app=$!
window_opens() { timeout 120 xdotool search --sync --onlyvisible --name '^Talvor Brightpass' >/dev/null; }
check "the installed copy opens its window" window_opens
if [[ -n "${BRIGHTPASS_SCREENSHOT:-}" ]]; then import -window root "$BRIGHTPASS_SCREENSHOT"; fi

# While it runs, neither can do its work: both say so with their status and leave everything.
check "a silent install over the running app fails" fails install_silently
check "a silent install over the running app changes nothing" unchanged
check "a silent uninstall of the running app fails" fails uninstall_silently
check "a silent uninstall of the running app changes nothing" unchanged

kill "$app" 2>/dev/null || true
wineserver -k 2>/dev/null || true
wait "$app" 2>/dev/null || true

check "once the app is closed, a silent install succeeds" succeeds install_silently
check "the reinstalled files are the package's" diff -r --exclude=brightpass.ini --exclude=uninstall.exe \
  "$build/package" "$installed"
check "Add/Remove Programs shows the reinstalled version" is_registered DisplayVersion "$version"

# The release command signs the executable that installations run (its DLLs are the installed set,
# and it imports only what they export).
# It finds the C++ runtime where the build does (cmake/wine-run.sh).
release=(cmake/wine-run.sh "${BRIGHTPASS_WINDOWS_DEPS:-$HOME/.cache/brightpass-windows}" "$build/tools/brightpass_release.exe")
if [[ -f "$build/tools/brightpass_release.exe" ]]; then
  check "keygen" "${release[@]}" keygen "$(winepath -w "$work/maker.key")"
  check "the shipped executable can be signed" "${release[@]}" sign --platform windows \
    --installed-exports "$(winepath -w packaging/windows/installed-exports.txt)" \
    "$(winepath -w "$work/maker.key")" "$(winepath -w "$installed/brightpass.exe")" "$version" \
    "$(winepath -w "$work/package")"
fi

# What the self-update leaves beside the executable goes with the rest.
touch "$installed/brightpass.exe.old"
check "once the app is closed, a silent uninstall succeeds" succeeds uninstall_silently
check "the uninstaller removes the installation folder" test ! -e "$installed"
check "the uninstaller removes the Start-menu entry" test ! -e "$shortcut"
unlisted() { ! wine reg query "$key" >/dev/null 2>&1; }
check "the uninstaller removes the Add/Remove Programs entry" unlisted

checks_done installer
