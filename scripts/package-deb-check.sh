#!/usr/bin/env bash
# Builds the Debian package and tries it on this machine as an administrator would: lintian,
# the desktop entry and metainfo validators, installation with apt-get, the window of
# `brightpass` from the PATH (under Xvfb), an upgrade that keeps the administrator's settings,
# and removal and purge. Runs as root; purges any installed brightpass first and leaves it
# purged. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || { echo "run as root: it installs and removes the package" >&2; exit 2; }
scripts/install-deps.sh dpkg-dev file lintian desktop-file-utils appstream x11-utils
scripts/package-deb.sh
deb=$(ls build-deb/brightpass_*.deb)
settings=/etc/brightpass/brightpass.ini
app_id=com.talvor.Brightpass

step() { echo; echo "== $*"; }
if dpkg-query -W brightpass >/dev/null 2>&1; then apt-get purge -y -qq brightpass >/dev/null; fi

step "lintian (errors fail)"
lintian --fail-on error --display-info "$deb"

step "install with its dependencies"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
[[ "$(command -v brightpass)" == /usr/bin/brightpass ]]
dpkg-query -W -f='${Conffiles}\n' brightpass | grep -q "$settings"

step "validators"
desktop-file-validate /usr/share/applications/$app_id.desktop
appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml
for size in 16 32 48 64 128 256; do
  [[ -s /usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png ]]
done
[[ -s /usr/share/icons/hicolor/scalable/apps/$app_id.svg ]]

step "brightpass from the PATH opens its window"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY xvfb-run -a -s "-screen 0 1280x900x24" sh -c '
  (cd / && exec brightpass) & app=$!
  for i in $(seq 1 300); do
    if xwininfo -root -tree | grep -q "Talvor Brightpass Configuration App"; then
      echo "window open"; kill $app; wait $app 2>/dev/null; exit 0
    fi
    kill -0 $app 2>/dev/null || { echo "brightpass ended without a window"; exit 1; }
    sleep 0.1
  done
  echo "no window after 30 seconds"; kill $app; exit 1'

step "an upgrade keeps the administrator's settings"
echo "support_email_address = admin-edit@example.com" >> "$settings"
dpkg -i --force-confold "$deb" >/dev/null
grep -q admin-edit@example.com "$settings"

step "remove leaves only the administrator's settings"
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|' | grep -v '/$')
apt-get remove -y -qq brightpass >/dev/null
left=$(for f in $files; do [[ -e "$f" ]] && echo "$f"; done || true)
[[ "$left" == "$settings" && ! -e /usr/share/doc/brightpass ]] || { echo "left after remove: $left" >&2; exit 1; }

step "purge removes them"
apt-get purge -y -qq brightpass >/dev/null
[[ ! -e "$settings" && ! -e /etc/brightpass ]]

echo; echo "package check passed: $deb"
