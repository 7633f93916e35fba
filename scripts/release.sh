#!/usr/bin/env bash
# Builds a release from this checkout and lays it out in release/VERSION/:
#
#   windows/brightpass.exe, windows/Brightpass-Setup-VERSION.exe (and their detached signatures)
#   update/brightpassapp        the signed update package: GET base + /brightpassapp
#   update/currentversion       VERSION with no line end: GET base + /brightpassapp/currentversion
#   update/nginx.conf           serves those two addresses (see the README's Releasing)
#   apt/                        a signed apt repository holding the .deb, and its public key
#   SHA256SUMS                  every other file, by its path from release/VERSION/
#
#   scripts/release.sh [--linux-only] [--allow-dirty] [--output DIR] [--] VERSION
#
#   --linux-only   leaves out the Windows build, the installer and the update package
#   --allow-dirty  builds a checkout with uncommitted changes (for developers; never publish it)
#   --output DIR   lays the release out in DIR/VERSION/ instead of release/VERSION/
#
# The keys come from the environment and are never copied into the release:
#   BRIGHTPASS_UPDATE_KEY   the secret key file made by `brightpass_release keygen`
#   BRIGHTPASS_APT_KEY      the fingerprint of the gpg key that signs the apt repository, in the
#                           caller's GNUPGHOME
#   BRIGHTPASS_CODESIGN_*, BRIGHTPASS_TIMESTAMP_URL   Authenticode signing, read by the Windows step
# Every date in the outputs is the commit's (SOURCE_DATE_EPOCH), so the unsigned outputs of one
# commit are the same bytes wherever and whenever they are built.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

usage() { sed -n '11,15p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
fail() { echo "release: $*" >&2; exit 1; }

linux_only=0 allow_dirty=0 output=release version=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --linux-only) linux_only=1 ;;
    --allow-dirty) allow_dirty=1 ;;
    --output) [[ $# -ge 2 ]] || usage; output=$2; shift ;;
    --) [[ $# -eq 2 && -z $version ]] || usage; version=$2; shift ;;
    -*) usage ;;
    *) [[ -z $version ]] || usage; version=$1 ;;
  esac
  shift
done
[[ -n $version ]] || usage

# Installed apps compare versions component by component and offer nothing when the counts
# differ, so a release has three numbers, as the build itself insists.
[[ $version =~ ^(0|[1-9][0-9]{0,8})\.(0|[1-9][0-9]{0,8})\.(0|[1-9][0-9]{0,8})$ ]] ||
  fail "the version must be three dot-separated numbers such as 1.4.6 (no leading zeros): $version"

if [[ $allow_dirty -eq 0 && -n $(git status --porcelain --untracked-files=normal) ]]; then
  git status --short >&2
  fail "the checkout has uncommitted changes or untracked files; commit them (or --allow-dirty for a trial build)"
fi

# Missing keys are found before the long build, not after it.
[[ -n ${BRIGHTPASS_APT_KEY:-} ]] || fail "BRIGHTPASS_APT_KEY is not set: the fingerprint of the apt signing key"
apt_key=${BRIGHTPASS_APT_KEY// /}
[[ $apt_key =~ ^[0-9A-Fa-f]{40}$ ]] || fail "BRIGHTPASS_APT_KEY must be a key's full fingerprint (40 hexadecimal digits)"
if [[ $linux_only -eq 0 ]]; then
  [[ -n ${BRIGHTPASS_UPDATE_KEY:-} ]] || fail "BRIGHTPASS_UPDATE_KEY is not set: the secret key file from brightpass_release keygen"
  [[ -f $BRIGHTPASS_UPDATE_KEY && -r $BRIGHTPASS_UPDATE_KEY ]] || fail "BRIGHTPASS_UPDATE_KEY names no readable file"
fi
scripts/install-deps.sh dpkg-dev file apt-utils gnupg
gpg --batch --list-secret-keys "$apt_key" >/dev/null 2>&1 ||
  fail "no secret key with fingerprint $apt_key in ${GNUPGHOME:-~/.gnupg}"

SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH BRIGHTPASS_VERSION=$version
# Same compiler cache as the other builds, when there is one: outputs record no build path, so a
# cached object is the same bytes as a fresh one.
if command -v ccache >/dev/null; then export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}; fi
mkdir -p "$output"
out=$(cd "$output" && pwd)/$version
rm -rf "$out"
mkdir -p "$out"
echo "Release $version of commit $(git rev-parse HEAD) ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%F %T') UTC) into $out"
started=$(date +%s)

# The Debian package, always from a fresh build folder: an old cache cannot leak in.
rm -rf build-deb
scripts/package-deb.sh
deb=build-deb/brightpass_${version}_amd64.deb
[[ -f $deb ]] || fail "scripts/package-deb.sh made no $deb"
# The release command that signs the update package, for this machine, from the same tree.
nice cmake --build build-deb/tree --target brightpass_release >/dev/null
release_command=$root/build-deb/tree/tools/brightpass_release

# The apt repository: one suite, "stable", one component, "main".
apt=$out/apt
pool=pool/main/b/brightpass
mkdir -p "$apt/$pool" "$apt/dists/stable/main/binary-amd64"
cp "$deb" "$apt/$pool/"
(
  cd "$apt"
  apt-ftparchive packages pool > dists/stable/main/binary-amd64/Packages
  gzip -9n --keep dists/stable/main/binary-amd64/Packages
  # Dated the commit's time, not the clock's; no expiry, as a release stays valid. Written
  # outside the folder it describes, or it would list itself.
  apt-ftparchive \
    -o "APT::FTPArchive::Release::Date=$(LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" '+%a, %d %b %Y %H:%M:%S +0000')" \
    -o APT::FTPArchive::Release::Origin=Talvor \
    -o APT::FTPArchive::Release::Label=Brightpass \
    -o APT::FTPArchive::Release::Suite=stable \
    -o APT::FTPArchive::Release::Codename=stable \
    -o APT::FTPArchive::Release::Architectures=amd64 \
    -o APT::FTPArchive::Release::Components=main \
    -o "APT::FTPArchive::Release::Description=Brightpass Configuration App" \
    release dists/stable > Release.new
  mv Release.new dists/stable/Release
  gpg --batch --yes --local-user "$apt_key" --digest-algo SHA512 --clearsign \
    --output dists/stable/InRelease dists/stable/Release
  gpg --batch --yes --local-user "$apt_key" --digest-algo SHA512 --armor --detach-sign \
    --output dists/stable/Release.gpg dists/stable/Release
  gpg --batch --export --export-options export-minimal "$apt_key" > brightpass-archive-keyring.gpg
  [[ -s brightpass-archive-keyring.gpg ]] || fail "gpg exported no public key for $apt_key"
)

if [[ $linux_only -eq 0 ]]; then
  scripts/windows/build.sh --package
  mkdir -p "$out/windows"
  if [[ -x scripts/windows/package-release.sh ]]; then
    # Signs with Authenticode when the environment holds a certificate, and keeps the signatures
    # as detached files beside what it signed.
    scripts/windows/package-release.sh "$out/windows"
  elif compgen -e | grep -q '^BRIGHTPASS_CODESIGN_'; then
    fail "scripts/windows/package-release.sh is missing: nothing here can sign the Windows files"
  else
    echo "release: scripts/windows/package-release.sh is missing: the Windows files are taken unsigned from build-windows/" >&2
    cp build-windows/package/brightpass.exe "build-windows/Brightpass-Setup-$version.exe" "$out/windows/"
  fi
  for f in brightpass.exe "Brightpass-Setup-$version.exe"; do
    [[ -f $out/windows/$f ]] || fail "the Windows step left no $f in $out/windows"
  done
  # The update service: the package, made from the executable as shipped (signed, when it is),
  # the version text, exactly the version with no line end, and the web server's configuration.
  # A Linux-only release has none of them: a version text without its package would offer
  # every installation an update that cannot arrive.
  mkdir -p "$out/update"
  # It refuses an executable that is not a Windows x86-64 program, or that imports a function the
  # DLLs of installations do not export.
  "$release_command" sign --platform windows --installed-exports packaging/windows/installed-exports.txt \
    "$BRIGHTPASS_UPDATE_KEY" "$out/windows/brightpass.exe" "$version" "$out/update/brightpassapp"
  printf '%s' "$version" > "$out/update/currentversion"
  cp packaging/update-service/nginx.conf "$out/update/nginx.conf"
fi

# Checksums of everything, by path from the release folder, in a fixed order.
(
  cd "$out"
  find . -type f ! -name SHA256SUMS -printf '%P\0' | LC_ALL=C sort -z | xargs -0 sha256sum > SHA256SUMS
)

echo
echo "Release $version in $out ($(( $(date +%s) - started )) s):"
(cd "$out" && find . -type f -printf '  %P\n' | LC_ALL=C sort)
if [[ $linux_only -eq 1 ]]; then
  echo "Linux only: no Windows executable, installer or update service files."
fi
