#!/usr/bin/env bash
# Makes the Windows release files from the package folder that scripts/windows/build.sh made:
#
#   scripts/windows/package-release.sh OUT_DIR [--attach SIGNATURES_DIR]
#
# OUT_DIR receives
#   brightpass.exe                    the executable (the update package is made from this one)
#   Brightpass-Setup-VERSION.exe      the installer, with that executable and a signed uninstaller
#   signatures/                       the detached Authenticode signatures of all three, as PEM
#   unsigned/                         the same three files unsigned: what any build of the same
#                                     commit gives byte for byte
#
# Signing (osslsigncode, SHA-256), by the first of:
#   --attach SIGNATURES_DIR           the published signatures of a release are attached to this
#                                     build's unsigned files; the result is that release byte for
#                                     byte, or this fails when the build differs from it
#   BRIGHTPASS_CODESIGN_PKCS12        a PKCS#12 file with the certificate and its key
#   BRIGHTPASS_CODESIGN_PKCS11_MODULE a PKCS#11 module (a hardware token), with
#                                     BRIGHTPASS_CODESIGN_PKCS11_KEY (a pkcs11: URI of the key),
#                                     BRIGHTPASS_CODESIGN_CERT (the certificate: a file, or a
#                                     pkcs11: URI) and optionally BRIGHTPASS_CODESIGN_PKCS11_ENGINE
#   (neither)                         no signature: the release is unsigned, and says so
# BRIGHTPASS_CODESIGN_PASSWORD is the PKCS#12 password or the token's PIN; it reaches osslsigncode
# through a file only its owner can read, never on a command line. BRIGHTPASS_TIMESTAMP_URL names
# an RFC 3161 time-stamp service (without one, signatures stop verifying when the certificate
# expires).
#
# Attaching checks each signature and its certificate chain against the system's certificate
# authorities, or against BRIGHTPASS_CODESIGN_CAFILE (PEM; for the signer and the time stamps).
#
# BRIGHTPASS_WINDOWS_BUILD names another build folder (default build-windows).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
self=$root/scripts/windows/package-release.sh
product="Talvor Brightpass Configuration App"

die() { echo "package-release: $*" >&2; exit 1; }

# The key and certificate options of osslsigncode sign, from the environment.
key_options() {
  if [[ -n "${BRIGHTPASS_CODESIGN_PKCS12:-}" ]]; then
    options=(-pkcs12 "$BRIGHTPASS_CODESIGN_PKCS12")
  else
    options=(-pkcs11module "$BRIGHTPASS_CODESIGN_PKCS11_MODULE" -key "${BRIGHTPASS_CODESIGN_PKCS11_KEY:?a pkcs11: URI of the key}")
    local cert=${BRIGHTPASS_CODESIGN_CERT:?the certificate: a file or a pkcs11: URI}
    if [[ $cert == pkcs11:* ]]; then options+=(-pkcs11cert "$cert"); else options+=(-certs "$cert"); fi
    if [[ -n "${BRIGHTPASS_CODESIGN_PKCS11_ENGINE:-}" ]]; then
      options+=(-pkcs11engine "$BRIGHTPASS_CODESIGN_PKCS11_ENGINE")
    fi
  fi
  if [[ -n "${PACKAGE_RELEASE_PASSFILE:-}" ]]; then options+=(-readpass "$PACKAGE_RELEASE_PASSFILE"); fi
  options+=(-h sha256 -n "$product")
  if [[ -n "${BRIGHTPASS_TIMESTAMP_URL:-}" ]]; then options+=(-ts "$BRIGHTPASS_TIMESTAMP_URL"); fi
}

# finish FILE NAME: signs FILE in place (or attaches NAME's published signature to it) and keeps
# its detached signature as signatures/NAME.pem.
finish() {
  local file=$1 name=$2 signed=$1.signed
  case $PACKAGE_RELEASE_MODE in
    sign)
      local options
      key_options
      osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >/dev/null ||
        die "signing $name failed"
      osslsigncode extract-signature -pem -in "$signed" -out "$PACKAGE_RELEASE_OUT/signatures/$name.pem" >/dev/null
      ;;
    attach)
      local signature=$PACKAGE_RELEASE_SIGNATURES/$name.pem
      [[ -f "$signature" ]] || die "no signature $signature"
      local authorities=()
      if [[ -n "${BRIGHTPASS_CODESIGN_CAFILE:-}" ]]; then
        authorities=(-CAfile "$BRIGHTPASS_CODESIGN_CAFILE" -TSA-CAfile "$BRIGHTPASS_CODESIGN_CAFILE")
      fi
      # osslsigncode checks that the signature is over this file's contents.
      osslsigncode attach-signature "${authorities[@]}" -sigin "$signature" -in "$file" -out "$signed" >/dev/null ||
        die "the signature of $name does not attach: this build's $name is not the release's, or the signature's certificate chain does not verify (see above)"
      cp "$signature" "$PACKAGE_RELEASE_OUT/signatures/$name.pem"
      ;;
    unsigned) return 0 ;;
  esac
  mv "$signed" "$file"
}

# Called by makensis (!uninstfinalize) on the uninstaller, before it goes into the installer.
if [[ ${1:-} == --uninstaller ]]; then
  kept=$PACKAGE_RELEASE_OUT/unsigned/uninstall.exe
  if [[ -f "$kept" ]]; then
    cmp -s "$2" "$kept" || die "makensis made two different uninstallers from the same package"
  else
    cp "$2" "$kept"
  fi
  finish "$2" uninstall.exe
  exit 0
fi

[[ $# -ge 1 ]] || die "usage: scripts/windows/package-release.sh OUT_DIR [--attach SIGNATURES_DIR]"
out=$(realpath -m "$1")
shift
signatures=""
if [[ ${1:-} == --attach ]]; then
  signatures=$(realpath "${2:?--attach needs the folder of the published signatures}")
  shift 2
fi
[[ $# -eq 0 ]] || die "unexpected argument: $1"

build=$(realpath -m "${BRIGHTPASS_WINDOWS_BUILD:-$root/build-windows}")
package=$build/package
[[ -f "$package/brightpass.exe" ]] || die "no $package/brightpass.exe: run scripts/windows/build.sh first"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=Brightpass-Setup-$version.exe
command -v osslsigncode >/dev/null || die "osslsigncode is missing (apt-get install osslsigncode)"

if [[ -n "$signatures" ]]; then
  mode=attach
elif [[ -n "${BRIGHTPASS_CODESIGN_PKCS12:-}" || -n "${BRIGHTPASS_CODESIGN_PKCS11_MODULE:-}" ]]; then
  mode=sign
else
  mode=unsigned
fi

# One time for every file that the installers record (installer.sh), whatever the clock does.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

rm -rf "$out/unsigned" "$out/signatures" "$out/brightpass.exe" "$out/$setup"
mkdir -p "$out/unsigned" "$out/signatures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The password goes to a file in a folder only this user can open, removed on exit.
chmod 700 "$work"
export PACKAGE_RELEASE_MODE=$mode PACKAGE_RELEASE_OUT=$out PACKAGE_RELEASE_SIGNATURES=$signatures
export PACKAGE_RELEASE_PASSFILE=""
if [[ $mode == sign && -n "${BRIGHTPASS_CODESIGN_PASSWORD:-}" ]]; then
  PACKAGE_RELEASE_PASSFILE=$work/password
  (umask 077 && printf '%s' "$BRIGHTPASS_CODESIGN_PASSWORD" > "$PACKAGE_RELEASE_PASSFILE")
fi
unset BRIGHTPASS_CODESIGN_PASSWORD

# The unsigned files first: the executable as built, and an installer of the unsigned package.
cp "$package/brightpass.exe" "$out/unsigned/brightpass.exe"
PACKAGE_RELEASE_MODE=unsigned
"$root/scripts/windows/installer.sh" "$package" "$version" "$out/unsigned/$setup" "\"$self\" --uninstaller" >/dev/null
PACKAGE_RELEASE_MODE=$mode
if [[ $mode == unsigned ]]; then
  cp "$out/unsigned/brightpass.exe" "$out/unsigned/$setup" "$out/"
  rmdir "$out/signatures"
  echo "UNSIGNED: no code-signing certificate (BRIGHTPASS_CODESIGN_PKCS12 or BRIGHTPASS_CODESIGN_PKCS11_MODULE);"
  echo "brightpass.exe, the uninstaller and $setup carry no signature. Release files in $out"
  exit 0
fi

# Then the release: the signed executable in the package, the uninstaller signed inside makensis,
# and the installer signed last.
cp "$out/unsigned/brightpass.exe" "$out/brightpass.exe"
finish "$out/brightpass.exe" brightpass.exe
cp -R "$package" "$work/package"
cp "$out/brightpass.exe" "$work/package/brightpass.exe"
"$root/scripts/windows/installer.sh" "$work/package" "$version" "$out/$setup" "\"$self\" --uninstaller" >/dev/null
finish "$out/$setup" "$setup"

if [[ $mode == sign ]]; then
  echo "Signed: brightpass.exe, the uninstaller and $setup; detached signatures in $out/signatures"
  if [[ -z "${BRIGHTPASS_TIMESTAMP_URL:-}" ]]; then
    echo "No BRIGHTPASS_TIMESTAMP_URL: the signatures carry no time stamp and stop verifying when the certificate expires."
  fi
else
  echo "Attached the signatures of $signatures: brightpass.exe, the uninstaller and $setup are that release's"
fi
echo "Release files in $out"
