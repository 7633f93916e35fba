#!/usr/bin/env bash
# Checks releases the way their users meet them, with the real parts, on this machine:
#
#   - scripts/release.sh makes release A (1.4.5) and release B (1.4.6) of this commit in one
#     fresh clone, and B again in a second clone in another folder, later, both without the
#     compiler cache: the two B's SHA256SUMS must agree on every file but the apt repository's gpg
#     signatures (InRelease, Release.gpg), which carry their time; SHA256SUMS hold, and the
#     package's dates are the commit's;
#   - nginx on 127.0.0.1 serves the apt repository; apt refuses it while it is signed with
#     another key, `apt-get install brightpass` gets A once it is signed with the right one, and
#     after B is published `apt-get upgrade` gets B and keeps the edited settings file;
#   - nginx with the update service's configuration (packaging/update-service/nginx.conf) serves
#     B's update package and version text at the app's two addresses, with the right bodies and
#     content types;
#   - under wine, A installed from its installer updates itself to B from that nginx, restarts
#     into it, keeps its settings, and uninstalls (scripts/windows/upgrade-check.sh).
#
#   scripts/release-check.sh [--linux-only]
#
# --linux-only leaves out Windows: Linux-only releases, no update service, no wine.
# The releases are of the commit checked out (HEAD), not of uncommitted changes. Runs as root, for
# apt-get and dpkg, but leaves the machine's own apt and dpkg state alone: apt reads only a
# configuration of this check's own (its sources, keys, lists and cache in a temporary folder)
# and dpkg installs into a temporary root whose status file starts as a copy of this machine's,
# so the package's dependencies count as installed without installing anything here. The clones,
# the releases, the keys and the temporary root are deleted at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux_only=0
case ${1:-} in
  "") ;;
  --linux-only) linux_only=1 ;;
  *) sed -n '19p' "$0" | sed 's/^# *//' >&2; exit 2 ;;
esac
[[ $(id -u) -eq 0 ]] || { echo "run as root: apt-get and dpkg need it, even for a temporary root" >&2; exit 2; }
scripts/install-deps.sh dpkg-dev file apt-utils gnupg nginx curl

work=$(mktemp -d /tmp/brightpass-release-check.XXXXXX)
chmod 755 "$work"  # nginx's workers read the served files as an unprivileged user
export GNUPGHOME=$work/gnupg
nginx_running=""
cleanup() {
  [[ -n $nginx_running ]] && nginx -p "$work/nginx/" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" -s stop || true
  gpgconf --kill all 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

check_started=$(date +%s)
step() { echo; echo "== $* ($(( $(date +%s) - check_started )) s since the start)"; }
fail() { echo "release check FAILED: $*" >&2; exit 1; }

step "keys: the archive key and another one (temporary)"
mkdir -m 700 "$GNUPGHOME"
new_key() {
  gpg --batch --quiet --passphrase '' --quick-gen-key "$1" ed25519 sign never
  gpg --batch --with-colons --list-secret-keys "$1" | awk -F: '/^fpr:/ {print $10; exit}'
}
archive_key=$(new_key "Brightpass release check archive <archive@example.invalid>")
other_key=$(new_key "Someone else <other@example.invalid>")
echo "archive key $archive_key, other key $other_key"

release_options=()
if [[ $linux_only -eq 1 ]]; then
  release_options+=(--linux-only)
else
  step "the update key (temporary)"
  cmake --preset default >/dev/null
  cmake --build --preset default --target brightpass_release >/dev/null
  keygen_output=$(build/tools/brightpass_release keygen "$work/update.key")
  public_key=${keygen_output#update_public_key = }
  export BRIGHTPASS_UPDATE_KEY=$work/update.key
fi
# Releases of the commit only; none may come out of the compiler cache.
export CCACHE_DISABLE=1 BRIGHTPASS_APT_KEY=$archive_key
clone() { git clone --quiet --no-hardlinks "$root" "$1"; }

version_a=1.4.5 version_b=1.4.6
releases=$work/releases
clone "$work/one"
for version in $version_a $version_b; do
  step "release $version in $work/one (scripts/release.sh ${release_options[*]})"
  "$work/one/scripts/release.sh" "${release_options[@]}" --output "$releases" "$version"
done
step "release $version_b again, in another clone ($work/two), later"
clone "$work/two"
"$work/two/scripts/release.sh" "${release_options[@]}" --output "$work/again" "$version_b"
# The gpg signatures carry the time they were made; everything else is the commit's alone.
unsigned_sums() { grep -v -e ' apt/dists/stable/InRelease$' -e ' apt/dists/stable/Release.gpg$' "$1/SHA256SUMS"; }
if ! diff <(unsigned_sums "$releases/$version_b") <(unsigned_sums "$work/again/$version_b"); then
  fail "the two releases of $version_b differ in the files above (diffoscope shows where)"
fi
echo "ok: the two releases of $version_b are the same, byte for byte, but for the gpg signatures"
rm -rf "$work/two" "$work/again"
chmod -R a+rX "$releases"

step "SHA256SUMS hold, and every date is the commit's"
epoch=$(git log -1 --format=%ct)
day=$(date -u -d "@$epoch" +%F)
for version in $version_a $version_b; do
  (cd "$releases/$version" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS of $version"
  listed=$(cut -d' ' -f3- "$releases/$version/SHA256SUMS" | LC_ALL=C sort)
  present=$(cd "$releases/$version" && find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
  [[ $listed == "$present" ]] || fail "SHA256SUMS of $version does not list exactly the release's files"
  deb=$releases/$version/apt/pool/main/b/brightpass/brightpass_${version}_amd64.deb
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$deb: Version is not $version"
  release_entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/com.talvor.Brightpass.metainfo.xml | grep '<release ')
  [[ $release_entry == *"<release version=\"$version\" date=\"$day\"/>"* ]] || fail "metainfo of $version: $release_entry"
  release_date=$(sed -n 's/^Date: //p' "$releases/$version/apt/dists/stable/Release")
  [[ $(date -u -d "$release_date" +%s) == "$epoch" ]] || fail "Release of $version is dated $release_date, not the commit's time"
  [[ $(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time | awk '{print $4" "$5}' | sort -u) == "$(date -u -d "@$epoch" '+%F %T')" ]] ||
    fail "$deb: file times are not all the commit's"
done
echo "ok: both releases"

step "nginx on 127.0.0.1 (its own configuration, pid and logs)"
mkdir -p "$work/nginx" "$work/www/update"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
# The update service's configuration as shipped, with its folder moved to this check's.
sed "s|/srv/brightpass/update/|$work/www/update/|g" packaging/update-service/nginx.conf > "$work/nginx/update.conf"
grep -q "$work/www/update/currentversion" "$work/nginx/update.conf" || fail "nginx.conf no longer serves from /srv/brightpass/update/"
cat > "$work/nginx/nginx.conf" <<EOF
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
worker_processes 1;
events { worker_connections 64; }
http {
  access_log $work/nginx/access.log;
  client_body_temp_path $work/nginx/client_body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  include /etc/nginx/mime.types;
  server {
    listen 127.0.0.1:$port;
    # The published apt repository: a link to one release's apt/ folder.
    location /apt/ { alias $work/www/apt/; }
    include $work/nginx/update.conf;
  }
}
EOF
nginx -p "$work/nginx/" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" -t -q
# As a daemon, nginx returns once it listens: the check goes on from that moment, no waiting.
nginx -p "$work/nginx/" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log"
nginx_running=1
base=http://127.0.0.1:$port
publish() { ln -sfn "$1" "$work/www/apt"; }

step "apt and dpkg of this check's own"
target=$work/root
admin=$target/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$work/apt/empty" "$work/apt/state" "$work/apt/cache" "$work/apt/log"
cp /var/lib/dpkg/status "$admin/status"
[[ -f /var/lib/dpkg/arch ]] && cp /var/lib/dpkg/arch "$admin/arch"
: > "$admin/available"
# The installed packages' file lists, empty: their files are not in this root.
for list in /var/lib/dpkg/info/*.list; do : > "$admin/info/${list##*/}"; done
cp "$releases/$version_a/apt/brightpass-archive-keyring.gpg" "$work/apt/keyring.gpg"
echo "deb [signed-by=$work/apt/keyring.gpg] $base/apt stable main" > "$work/apt/sources.list"
cat > "$work/apt/apt.conf" <<EOF
Dir::Etc::main "/dev/null";
Dir::Etc::parts "$work/apt/empty";
Dir::Etc::sourcelist "$work/apt/sources.list";
Dir::Etc::sourceparts "$work/apt/empty";
Dir::Etc::trusted "$work/apt/empty/none.gpg";
Dir::Etc::trustedparts "$work/apt/empty";
Dir::Etc::preferences "$work/apt/empty/none.pref";
Dir::Etc::preferencesparts "$work/apt/empty";
Dir::State "$work/apt/state";
Dir::State::status "$admin/status";
Dir::Cache "$work/apt/cache";
Dir::Log "$work/apt/log";
APT::Sandbox::User "root";
Acquire::http::Proxy "DIRECT";
Acquire::Languages "none";
DPkg::Options { "--root=$target"; "--log=$work/apt/log/dpkg.log"; };
EOF
export APT_CONFIG=$work/apt/apt.conf
run_apt() { DEBIAN_FRONTEND=noninteractive apt-get -q -y "$@" </dev/null; }
installed_version() { dpkg-query --admindir="$admin" -W -f='${Version}' brightpass 2>/dev/null || true; }
host_status_before=$(sha256sum /var/lib/dpkg/status)

step "a repository signed with another key is refused"
refused=$work/refused-apt
cp -r "$releases/$version_a/apt" "$refused"
gpg --batch --yes --local-user "$other_key" --clearsign --output "$refused/dists/stable/InRelease" "$refused/dists/stable/Release"
gpg --batch --yes --local-user "$other_key" --armor --detach-sign --output "$refused/dists/stable/Release.gpg" "$refused/dists/stable/Release"
chmod -R a+rX "$refused"
publish "$refused"
if output=$(run_apt update 2>&1); then echo "$output"; fail "apt-get update accepted a repository signed with another key"; fi
[[ $output == *NO_PUBKEY* || $output == *"not signed"* ]] || { echo "$output"; fail "apt-get update failed, but not for the signature"; }
if run_apt install brightpass >/dev/null 2>&1; then fail "apt-get install took brightpass from a repository signed with another key"; fi
[[ -z $(installed_version) ]] || fail "brightpass got installed"
echo "ok: refused"

step "apt-get install brightpass gets release A ($version_a)"
publish "$releases/$version_a/apt"
run_apt update >/dev/null
run_apt install brightpass >/dev/null
[[ $(installed_version) == "$version_a" ]] || fail "installed: $(installed_version)"
[[ -x $target/usr/bin/brightpass ]] || fail "no /usr/bin/brightpass in the installation"
settings=$target/etc/brightpass/brightpass.ini
[[ -f $settings ]] || fail "no /etc/brightpass/brightpass.ini"
echo "ok: $(installed_version)"

step "after release B ($version_b) is published, apt-get upgrade gets it and keeps the edited settings"
echo "support_email_address = admin-edit@example.com" >> "$settings"
publish "$releases/$version_b/apt"
run_apt update >/dev/null
run_apt upgrade >/dev/null
[[ $(installed_version) == "$version_b" ]] || fail "after the upgrade: $(installed_version)"
grep -qx "support_email_address = admin-edit@example.com" "$settings" || fail "the upgrade lost the edited settings"
[[ ! -e $settings.dpkg-new && ! -e $settings.dpkg-dist ]] || fail "the upgrade left the new settings beside the edited ones"
echo "ok: $(installed_version), settings kept"
[[ $(sha256sum /var/lib/dpkg/status) == "$host_status_before" ]] || fail "the machine's own dpkg status changed"

if [[ $linux_only -eq 0 ]]; then
  step "the update service's two addresses serve release B"
  cp "$releases/$version_b/update/brightpassapp" "$releases/$version_b/update/currentversion" "$work/www/update/"
  chmod -R a+rX "$work/www"
  fetch() {  # URL BODY_FILE: prints the content type
    curl -sS --fail --noproxy '*' -o "$2" -w '%{content_type}' "$1"
  }
  type=$(fetch "$base/brightpassapp/currentversion" "$work/currentversion.got")
  [[ $(cat "$work/currentversion.got") == "$version_b" ]] || fail "/brightpassapp/currentversion: wrong body"
  [[ ${type,,} == "text/plain; charset=utf-8" ]] || fail "/brightpassapp/currentversion: content type $type"
  type=$(fetch "$base/brightpassapp" "$work/brightpassapp.got")
  cmp "$work/brightpassapp.got" "$releases/$version_b/update/brightpassapp" || fail "/brightpassapp: wrong body"
  [[ $type == application/octet-stream ]] || fail "/brightpassapp: content type $type"
  build/tools/brightpass_release verify "$public_key" "$work/brightpassapp.got" | grep -q "$version_b" ||
    fail "/brightpassapp: the package served does not verify as $version_b"
  echo "ok: both addresses"

  step "Windows: release A, installed, updates itself to release B from the update service"
  scripts/windows/upgrade-check.sh "$releases/$version_a" "$releases/$version_b" "$base" "$public_key" ||
    fail "the Windows update from $version_a to $version_b"
fi

echo; echo "release check passed"
