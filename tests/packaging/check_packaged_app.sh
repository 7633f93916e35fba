#!/bin/sh
# Usage: check_packaged_app.sh PACKAGED_APP APP SELF_UPDATE SETTINGS_FILE
# PACKAGED_APP is main() built as the Debian package builds it; APP is this build's app, built
# with SELF_UPDATE (ON/OFF) and SETTINGS_FILE (empty: beside the executable).
# A text is in an executable only if code that uses it is linked: the update service's path,
# the offer's title and the installer's download file name belong to the update check, the
# offer and the installation.
set -u
packaged=$1 app=$2 self_update=$3 settings_file=$4
failed=0
has() { grep -q -F -e "$2" "$1"; }
expect() {  # expect yes|no FILE TEXT
  if has "$2" "$3"; then found=yes; else found=no; fi
  if [ "$found" != "$1" ]; then
    echo "FAILED: $(basename "$2") should $([ "$1" = yes ] || echo 'not ')contain \"$3\""
    failed=1
  fi
}
update_texts="/brightpassapp/currentversion
Brightpass Update available
brightpass_desktop_app.update"

expect yes "$packaged" /etc/brightpass/brightpass.ini
echo "$update_texts" | while IFS= read -r text; do expect no "$packaged" "$text"; [ $failed -eq 0 ] || exit 1; done || failed=1

# The same checks hold the other way round for the default build, so they can tell.
case "$self_update" in ON|on|1|TRUE|true|YES|yes) want=yes ;; *) want=no ;; esac
echo "$update_texts" | while IFS= read -r text; do expect $want "$app" "$text"; [ $failed -eq 0 ] || exit 1; done || failed=1
[ -n "$settings_file" ] || expect no "$app" /etc/brightpass/brightpass.ini

[ $failed -eq 0 ] && echo "ok: the packaged app reads /etc/brightpass/brightpass.ini and has no update code"
exit $failed
