#!/usr/bin/env bash
# Makes the Windows installer from a package folder:
#   scripts/windows/installer.sh PACKAGE_DIR VERSION OUTPUT.exe
# The installer installs exactly the package's files, and its uninstaller removes exactly those.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
package=$(cd "$1" && pwd)
version=$2
output=$(realpath -m "$3")

mkdir -p "$(dirname "$output")"
lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
win() { tr '/' '\\' <<<"$1"; }
{
  while IFS= read -r dir; do
    echo "SetOutPath \"\$INSTDIR$(win "${dir#.}")\""
    find "$package/$dir" -mindepth 1 -maxdepth 1 -type f -printf '%f\n' | sort |
      while IFS= read -r f; do echo "File \"$package/${dir#./}/$f\""; done
  done < <(cd "$package" && find . -type d | sort)
  echo "SetOutPath \"\$INSTDIR\""
} > "$lists/files.install.nsh"
{
  (cd "$package" && find . -type f | sort) | while IFS= read -r f; do
    echo "Delete \"\$INSTDIR$(win "${f#.}")\""
  done
  # Deepest folders first; RMDir leaves a folder that still holds something.
  (cd "$package" && find . -mindepth 1 -type d | sort -r) | while IFS= read -r d; do
    echo "RMDir \"\$INSTDIR$(win "${d#.}")\""
  done
} > "$lists/files.uninstall.nsh"

makensis -V2 -NOCD -DVERSION="$version" -DOUTFILE="$output" -DFILES="$lists/files" \
  "$root/packaging/windows/brightpass.nsi"
echo "Installer: $output"
