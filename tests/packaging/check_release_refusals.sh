#!/bin/sh
# scripts/release.sh and the build refuse, before building anything, a version that installed
# apps could not compare with their own, and release.sh refuses a checkout with changes.
#   check_release_refusals.sh SOURCE_DIR CMAKE
set -eu
src=$1
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
unset BRIGHTPASS_APT_KEY BRIGHTPASS_UPDATE_KEY

for version in 1.4 1.4.5.1 1.4.x 01.4.5 1.04.5 +1.4.6 -1.4.6 " 1.4.6" "1.4.6 " "1.4.6
" 1..6 1.4.6/../../x 1234567890.0.0; do
  if out=$("$src/scripts/release.sh" --linux-only --allow-dirty --output "$work/out" -- "$version" 2>&1); then
    fail "release.sh accepted version '$version'"
  fi
  case $out in *"three dot-separated numbers"*) ;; *) fail "release.sh, version '$version': $out" ;; esac
  [ ! -e "$work/out" ] || fail "release.sh made $work/out for version '$version'"
  case $version in
    *" ") ;;  # CMake drops trailing spaces of a -D value itself
    *)
      if "$cmake" -S "$src" -B "$work/build" -DBRIGHTPASS_VERSION="$version" >"$work/log" 2>&1; then
        fail "the build accepted BRIGHTPASS_VERSION '$version'"
      fi
      grep -q "BRIGHTPASS_VERSION must be three dot-separated numbers" "$work/log" ||
        fail "the build, version '$version': $(cat "$work/log")"
      rm -rf "$work/build" ;;
  esac
done

# A checkout of its own, holding only the script, so its state is known.
repo=$work/repo
mkdir -p "$repo/scripts"
cp "$src/scripts/release.sh" "$repo/scripts/"
git -C "$repo" init -q
git -C "$repo" add scripts/release.sh
git -C "$repo" -c user.name=check -c user.email=check@example.invalid commit -q -m release
run() { "$repo/scripts/release.sh" --linux-only --output "$work/out" 1.4.6 2>&1; }

# Clean: it passes the tree check and stops at the first missing key.
out=$(run) && fail "release.sh ran without BRIGHTPASS_APT_KEY"
case $out in *"BRIGHTPASS_APT_KEY is not set"*) ;; *) fail "clean checkout: $out" ;; esac

echo extra > "$repo/untracked.txt"
out=$(run) && fail "release.sh accepted an untracked file"
case $out in *"uncommitted changes or untracked files"*) ;; *) fail "untracked file: $out" ;; esac
rm "$repo/untracked.txt"

echo "# changed" >> "$repo/scripts/release.sh"
out=$(run) && fail "release.sh accepted a changed file"
case $out in *"uncommitted changes or untracked files"*) ;; *) fail "changed file: $out" ;; esac
[ ! -e "$work/out" ] || fail "release.sh made $work/out"
echo "refusals checked"
