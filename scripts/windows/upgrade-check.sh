#!/usr/bin/env bash
# Checks an update of the Windows app as a school meets it, under wine in a new prefix:
#   - release A's installer installs silently, with an IT department's brightpass.ini beside it
#     that names the update service (BASE_URL) and the maker's public key;
#   - the installed app, started as its Start-menu entry starts it, finds release B at BASE_URL,
#     offers it, and, answered Yes by keyboard, downloads, verifies and installs it, then offers
#     the restart; answered Yes, it restarts into B's executable, which offers nothing more;
#   - brightpass.ini is unchanged, and the uninstaller removes everything (the executable that
#     the update moved aside too).
#
#   scripts/windows/upgrade-check.sh RELEASE_A RELEASE_B BASE_URL PUBLIC_KEY
#
# RELEASE_A and RELEASE_B are folders that scripts/release.sh laid out; the caller serves
# RELEASE_B's update/ folder at BASE_URL (scripts/release-check.sh does, with nginx). Needs an X
# display: runs itself under xvfb-run when there is none.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
[[ $# -eq 4 ]] || { sed -n '12p' "$0" | sed 's/^# *//' >&2; exit 2; }
release_a=$(realpath "$1") release_b=$(realpath "$2") base=$3 public_key=$4
setup_a=$(find "$release_a/windows" -maxdepth 1 -name 'Brightpass-Setup-*.exe' | head -n 1)
[[ -f $setup_a && -f $release_b/windows/brightpass.exe ]] || { echo "no Windows release in $release_a or $release_b" >&2; exit 2; }
scripts/install-deps.sh wine openbox xdotool

source scripts/windows/check-lib.sh
# Without a window manager X gives the focus to nobody once a box has closed.
openbox >/dev/null 2>&1 &
at_exit "kill $!"

wineboot -i >/dev/null 2>&1
wineserver -w
installed=$WINEPREFIX/drive_c/users/$(windows_user)/AppData/Local/Programs/Brightpass
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brightpass'
menu_entry="$WINEPREFIX/drive_c/users/$(windows_user)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Talvor Brightpass Configuration App.lnk"

mkdir -p "$work/share"
cp "$setup_a" "$work/share/"
cat > "$work/share/brightpass.ini" <<EOF
update_base_url = $base
update_public_key = $public_key
support_website_url = https://support.example.com/
EOF
installs() { wine "$work/share/${setup_a##*/}" /S && wineserver -w; }
check "release A installs silently" installs
check "the installed executable is release A's" cmp "$release_a/windows/brightpass.exe" "$installed/brightpass.exe"

# Presses Enter, the default button (Yes), on the box titled $1 once it is open, as a user would.
answer_yes() {
  local box
  box=$(timeout 120 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) || return 1
  xdotool windowactivate --sync "$box" key --clearmodifiers Return
}
# In its own folder, as the Start-menu entry starts it: the update is downloaded there.
(cd "$installed" && exec wine brightpass.exe) >"$work/app.log" 2>&1 &
app=$!
check "the app offers release B" answer_yes "Brightpass Update available"
check "the installed update offers the restart" answer_yes "Update complete"
# The first instance ends once it has started the second.
ended() { timeout 60 tail --pid="$app" -f /dev/null; }
check "the first instance ends" ended
window_opens() { timeout 120 xdotool search --sync --onlyvisible --name '^Talvor Brightpass' >/dev/null; }
check "the app restarts and opens its window" window_opens
check "the running executable is release B's" cmp "$release_b/windows/brightpass.exe" "$installed/brightpass.exe"
# B is the current version: its start-up check, done before the window opens, offered nothing.
no_offer() { ! xdotool search --onlyvisible --name '^Brightpass Update available$' >/dev/null; }
check "release B offers no update" no_offer
check "brightpass.ini is unchanged" cmp "$work/share/brightpass.ini" "$installed/brightpass.ini"
check "release A's executable was kept aside until the restart" test -f "$installed/brightpass.exe.old"

# As Windows asks a program to close (WM_CLOSE to its windows), not killed.
closes() { wine taskkill /im brightpass.exe >/dev/null 2>&1 && timeout 60 wineserver -w; }
check "the restarted app closes" closes

if [[ -d $release_a/windows/signatures ]]; then
  signed() { osslsigncode extract-signature -in "$installed/uninstall.exe" -out "$work/uninstall.sig" >/dev/null; }
  check "the installed uninstaller is signed" signed
fi
uninstalls() {
  local command exe arguments
  command=$(wine reg query "$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' | sed -n 's/^ *QuietUninstallString *REG_[A-Z]* *//p')
  exe=${command#\"}; exe=${exe%%\"*}
  read -ra arguments <<<"${command#\"$exe\"}"
  wine "$exe" "${arguments[@]}" && wineserver -w
}
check "the uninstaller succeeds" uninstalls
check "the uninstaller removes the installation folder" test ! -e "$installed"
check "the uninstaller removes the Start-menu entry" test ! -e "$menu_entry"
unlisted() { ! wine reg query "$key" >/dev/null 2>&1; }
check "the uninstaller removes the Add/Remove Programs entry" unlisted

checks_done upgrade
