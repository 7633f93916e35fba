# Sourced by the Windows checks (installer-test.sh, signing-check.sh, upgrade-check.sh):
#   - $work, a temporary folder removed at the end, holding $WINEPREFIX, a new wine prefix
#     (wine's own .NET and HTML installers are left out: nothing here needs them);
#   - at_exit COMMAND: runs COMMAND at the end, before the prefix's wine server is stopped;
#   - check WHAT COMMAND...: runs COMMAND, counts it as passed or failed, and names what failed;
#   - checks_done NAME: prints the counts and fails when a check failed;
#   - windows_user: the prefix's user name, once the prefix exists.
work=$(mktemp -d)
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
at_exit_commands=()
at_exit() { at_exit_commands+=("$1"); }
run_at_exit() {
  local command
  for command in "${at_exit_commands[@]}"; do eval "$command" || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap run_at_exit EXIT

passed=0 failed=0
check() {
  local what=$1; shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}
checks_done() {
  echo "$1: $passed passed, $failed failed"
  [[ $failed -eq 0 ]]
}

windows_user() { wine cmd /c 'echo %USERNAME%' 2>/dev/null | tr -d '\r'; }
