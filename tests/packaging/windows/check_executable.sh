#!/bin/sh
# Checks what Windows reads from a built executable, without running it:
#   check_executable.sh no-link-time OBJDUMP EXE...
#     the PE header of each carries no link time (the same commit gives the same files)
#   check_executable.sh app-resources WINDRES EXE VERSION
#     the app's icon, its version information and its manifest
#   check_executable.sh at-most BYTES EXE
#     the executable is no larger (every update downloads it whole)
set -u
what=$1 tool=$2
shift 2
status=0
fail() { echo "FAILED: $*"; status=1; }
case $what in
  no-link-time)
    for exe in "$@"; do
      stamp=$("$tool" -p "$exe" | sed -n 's/^Time\/Date[[:space:]]*//p')
      case $stamp in
        *" 1970") ;;
        *) fail "$exe carries the link time $stamp" ;;
      esac
    done ;;
  app-resources)
    exe=$1 version=$2
    resources=$("$tool" -i "$exe" -O rc 2>/dev/null)
    for expected in '"IDI_ICON1" 14 /\* RT_GROUP_ICON \*/' '^1 24 /\* RT_MANIFEST \*/' \
        "VALUE \"ProductName\", \"Talvor Brightpass Configuration App\"" "VALUE \"CompanyName\", \"Talvor\"" \
        "VALUE \"ProductVersion\", \"$version\"" "VALUE \"FileVersion\", \"$version\""; do
      printf '%s\n' "$resources" | grep -q "$expected" || fail "$exe has no resource like: $expected"
    done
    # The manifest is stored as its text.
    for expected in PerMonitorV2 asInvoker Microsoft.Windows.Common-Controls '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
      grep -qaF "$expected" "$exe" || fail "$exe's manifest does not say $expected"
    done ;;
  at-most)
    limit=$tool exe=$1
    size=$(wc -c < "$exe") || fail "cannot read $exe"
    [ "${size:-0}" -le "$limit" ] || fail "$exe has $size bytes, more than $limit" ;;
  *) fail "unknown check $what" ;;
esac
exit $status
