#!/usr/bin/env bash
# Checks the code signing of a Windows release (scripts/windows/package-release.sh) on the package
# folder that scripts/windows/build.sh made, with a throwaway certificate authority, code-signing
# certificate and RFC 3161 time-stamp service made here (openssl; the service answers on
# 127.0.0.1):
#   - signing with a PKCS#12 file: brightpass.exe, the installer and the uninstaller that the
#     installer installs (under wine) verify against that authority, each with its time stamp;
#     the password appears in no output;
#   - attaching the detached signatures to another, unsigned, run gives the signed files byte
#     for byte, and attaching them to a different package fails;
#   - signing with a key on a PKCS#11 token (SoftHSM standing in for the hardware) verifies the
#     same way;
#   - without a certificate the release is unsigned, says so, and is the signed run's unsigned form.
#
# BRIGHTPASS_WINDOWS_BUILD names another build folder (default build-windows).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
scripts/install-deps.sh osslsigncode softhsm2 libengine-pkcs11-openssl python3 wine nsis
build=$(realpath -m "${BRIGHTPASS_WINDOWS_BUILD:-build-windows}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=Brightpass-Setup-$version.exe

# The release runs below are builds of one commit.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

source scripts/windows/check-lib.sh

# The authority, the maker's code-signing certificate (in a PKCS#12 file with a password) and a
# time-stamp authority.
pki=$work/pki
mkdir -p "$pki"
(
  cd "$pki"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Throwaway CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  leaf() {  # NAME SUBJECT EXTENSIONS
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "$2" 2>/dev/null
    printf '%s\n' "$3" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -days 1 -out "$1.pem" \
      -extfile "$1.ext" 2>/dev/null
  }
  leaf maker "/CN=Talvor" $'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning'
  leaf tsa "/CN=Throwaway TSA" $'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping'
)
password=$(openssl rand -hex 16)
openssl pkcs12 -export -inkey "$pki/maker.key" -in "$pki/maker.pem" -certfile "$pki/ca.pem" \
  -out "$pki/maker.p12" -passout "pass:$password"

# The time-stamp service: openssl's own time-stamp authority behind a small HTTP server.
cat > "$pki/tsa.cnf" <<EOF
[ tsa ]
default_tsa = throwaway
[ throwaway ]
serial = $pki/tsa.serial
signer_cert = $pki/tsa.pem
signer_key = $pki/tsa.key
certs = $pki/ca.pem
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_chain = no
ess_cert_id_alg = sha256
EOF
echo 01 > "$pki/tsa.serial"
cat > "$work/tsa.py" <<'EOF'
import http.server, subprocess, sys
class Reply(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers["Content-Length"]))
        reply = subprocess.run(["openssl", "ts", "-reply", "-config", sys.argv[1], "-queryfile", "/dev/stdin",
                                "-out", "/dev/stdout"], input=query, capture_output=True, check=True).stdout
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Reply)
print(server.server_port, flush=True)
server.serve_forever()
EOF
coproc TSA { exec python3 "$work/tsa.py" "$pki/tsa.cnf"; }
at_exit "kill $TSA_PID"
read -r port <&"${TSA[0]}"

release() { BRIGHTPASS_CODESIGN_CAFILE=$pki/ca.pem scripts/windows/package-release.sh "$@"; }

# Signed with the PKCS#12 file.
signed=$work/signed
sign() {
  BRIGHTPASS_CODESIGN_PKCS12=$pki/maker.p12 BRIGHTPASS_CODESIGN_PASSWORD=$password \
    BRIGHTPASS_TIMESTAMP_URL=http://127.0.0.1:$port/ release "$signed" > "$work/signed.log" 2>&1 ||
    { cat "$work/signed.log" >&2; return 1; }
}
check "a release is signed with a PKCS#12 file" sign
check "the password appears in no output" bash -c "! grep -qF '$password' '$work/signed.log'"
verified() {
  osslsigncode verify -CAfile "$pki/ca.pem" -TSA-CAfile "$pki/ca.pem" -in "$1" > "$work/verify.log" 2>&1 &&
    grep -q "Timestamp Server Signature verification: ok" "$work/verify.log" ||
    { cat "$work/verify.log" >&2; return 1; }
}
check "the signed brightpass.exe verifies" verified "$signed/brightpass.exe"
check "the signed installer verifies" verified "$signed/$setup"
for name in brightpass.exe uninstall.exe "$setup"; do
  check "$name's detached signature is kept" test -s "$signed/signatures/$name.pem"
done
check "the release's executable is the package's, signed" bash -c \
  "cmp -s '$build/package/brightpass.exe' '$signed/unsigned/brightpass.exe'"

# The uninstaller that the signed installer installs.
wineboot -i >/dev/null 2>&1
wineserver -w
wine "$signed/$setup" /S
wineserver -w
user=$(windows_user)
installed=$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Brightpass
check "the installed uninstaller verifies" verified "$installed/uninstall.exe"
check "the installed executable is the signed one" cmp "$signed/brightpass.exe" "$installed/brightpass.exe"

# Anyone's build of the same commit, with the published signatures attached, is the release.
attached=$work/attached
check "the signatures attach to another run" release "$attached" --attach "$signed/signatures"
for name in brightpass.exe "$setup" unsigned/brightpass.exe unsigned/uninstall.exe "unsigned/$setup"; do
  check "$name is the same in both runs" cmp "$signed/$name" "$attached/$name"
done

# A different package (one changed file) is not the release: attaching fails.
other=$work/other-build
mkdir -p "$other"
cp "$build/CMakeCache.txt" "$other/"
cp -R "$build/package" "$other/package"
printf '\n' >> "$other/package/qt.conf"
refused() { ! BRIGHTPASS_WINDOWS_BUILD=$other release "$work/other" --attach "$signed/signatures" >/dev/null 2>&1; }
check "the signatures do not attach to a different package" refused

# With the key on a token (SoftHSM standing in for the hardware), through OpenSSL's PKCS#11
# engine.
module=/usr/lib/softhsm/libsofthsm2.so
{
  export SOFTHSM2_CONF=$work/softhsm2.conf
  mkdir -p "$work/tokens"
  printf 'directories.tokendir = %s\nobjectstore.backend = file\n' "$work/tokens" > "$SOFTHSM2_CONF"
  pin=$(openssl rand -hex 8)
  softhsm2-util --init-token --free --label brightpass --so-pin "$(openssl rand -hex 8)" --pin "$pin" >/dev/null
  softhsm2-util --import "$pki/maker.key" --token brightpass --label maker --id 01 --pin "$pin" >/dev/null
  token=$work/token
  sign_on_token() {
    BRIGHTPASS_CODESIGN_PKCS11_MODULE=$module BRIGHTPASS_CODESIGN_PKCS11_KEY="pkcs11:token=brightpass;object=maker;type=private" \
      BRIGHTPASS_CODESIGN_CERT=$pki/maker.pem BRIGHTPASS_CODESIGN_PASSWORD=$pin \
      BRIGHTPASS_TIMESTAMP_URL=http://127.0.0.1:$port/ release "$token" > "$work/token.log" 2>&1 ||
      { cat "$work/token.log" >&2; return 1; }
  }
  check "a release is signed with a key on a PKCS#11 token" sign_on_token
  check "the PIN appears in no output" bash -c "! grep -qF '$pin' '$work/token.log'"
  check "brightpass.exe signed on the token verifies" verified "$token/brightpass.exe"
  check "the installer signed on the token verifies" verified "$token/$setup"
}

# Without a certificate: unsigned, and said so.
unsigned=$work/unsigned
release "$unsigned" > "$work/unsigned.log"
check "an unsigned release says so" grep -q "^UNSIGNED" "$work/unsigned.log"
check "an unsigned release has no signatures" test ! -e "$unsigned/signatures"
for name in brightpass.exe "$setup"; do
  check "the unsigned $name is the signed run's unsigned form" cmp "$signed/unsigned/$name" "$unsigned/$name"
done

checks_done signing
