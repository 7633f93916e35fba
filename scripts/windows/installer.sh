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

defines=(-DVERSION="$version" -DOUTFILE="$output" -DFILES="$work/files")
if [[ -n "$finalize" ]]; then defines+=(-DUNINSTFINALIZE="$finalize"); fi
makensis -V2 -NOCD "${defines[@]}" "$root/packaging/windows/brightpass.nsi"
echo "Installer: $output"
