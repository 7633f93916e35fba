#!/usr/bin/env bash
# Makes the Windows installer from a package folder:
#   scripts/windows/installer.sh PACKAGE_DIR VERSION OUTPUT.exe [UNINSTALLER_COMMAND]
# The installer installs exactly the package's files, and its uninstaller removes exactly those.
# UNINSTALLER_COMMAND, when given, runs on the uninstaller (its path appended as the last
# argument) before makensis puts it into the installer: scripts/windows/package-release.sh signs
# it there.
#
# The same package gives the same installer, byte for byte: every file is recorded with the time
# SOURCE_DATE_EPOCH (the commit's time when unset), not with the time it was built.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
package=$(cd "$1" && pwd)
version=$2
output=$(realpath -m "$3")
finalize=${4:-}
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

mkdir -p "$(dirname "$output")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy, so that the package folder keeps its own times.
staged=$work/package
cp -R "$package" "$staged"
find "$staged" -exec touch -h -d "@$epoch" {} +

win() { tr '/' '\\' <<<"$1"; }
{
  while IFS= read -r dir; do
    echo "SetOutPath \"\$INSTDIR$(win "${dir#.}")\""
    find "$staged/$dir" -mindepth 1 -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort |
      while IFS= read -r f; do echo "File \"$staged/${dir#./}/$f\""; done
  done < <(cd "$staged" && find . -type d | LC_ALL=C sort)
  echo "SetOutPath \"\$INSTDIR\""
} > "$work/files.install.nsh"
{
  (cd "$staged" && find . -type f | LC_ALL=C sort) | while IFS= read -r f; do
    echo "Delete \"\$INSTDIR$(win "${f#.}")\""
  done
  # Deepest folders first; RMDir leaves a folder that still holds something.
  (cd "$staged" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while IFS= read -r d; do
    echo "RMDir \"\$INSTDIR$(win "${d#.}")\""
  done
} > "$work/files.uninstall.nsh"
# The files a running app holds open: the executables and the libraries.
{
  echo '!macro PROBE_PACKAGE_FILES'
  (cd "$staged" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | LC_ALL=C sort) |
    while IFS= read -r f; do echo "  !insertmacro PROBE \"\$INSTDIR$(win "${f#.}")\""; done
  echo '!macroend'
} > "$work/files.probe.nsh"

# The installer and the uninstaller show the app's own icon (the images the executable carries,
# resources/icons), not NSIS's: an icon file of the PNG images as they are, the largest first.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
write_icon() {
  local out=$1 sizes=(256 128 64 48 32 16) offset size png bytes header
  header="$(le16 0)$(le16 1)$(le16 ${#sizes[@]})"
  offset=$((6 + 16 * ${#sizes[@]}))
  for size in "${sizes[@]}"; do
    png=$root/resources/icons/brightpass-$size.png
    bytes=$(stat -c %s "$png")
    header+="$(printf '\\x%02x\\x%02x' $((size % 256)) $((size % 256)))\\x00\\x00$(le16 1)$(le16 32)$(le32 "$bytes")$(le32 $offset)"
    offset=$((offset + bytes))
  done
  printf "$header" > "$out"
  for size in "${sizes[@]}"; do cat "$root/resources/icons/brightpass-$size.png" >> "$out"; done
}
write_icon "$work/brightpass.ico"

defines=(-DVERSION="$version" -DOUTFILE="$output" -DFILES="$work/files" -DICON="$work/brightpass.ico")
if [[ -n "$finalize" ]]; then defines+=(-DUNINSTFINALIZE="$finalize"); fi
makensis -V2 -NOCD "${defines[@]}" "$root/packaging/windows/brightpass.nsi"
echo "Installer: $output"
