# What every command-line test shares: counting failures, running a command against the exit code
# it should give, and the closing line. The sourcing script sets $work (its scratch folder) first.
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect CODE DESCRIPTION -- COMMAND...: runs the command with a limit of $expect_seconds (60 unless
# set; a command that hangs fails) and keeps its output in $out / $err.
expect() {
  local want=$1 what=$2
  shift 3
  timeout "${expect_seconds:-60}" "$@" >"$work/.stdout" 2>"$work/.stderr"
  local got=$?
  out=$(cat "$work/.stdout")
  err=$(cat "$work/.stderr")
  [ "$got" -ne 124 ] || fail "$what: still running after ${expect_seconds:-60} s"
  [ "$got" -eq "$want" ] || fail "$what: exit $got, wanted $want (stderr: $err)"
}

# finish NAME: says NAME passed when nothing failed, and exits with the result.
finish() {
  [ "$failures" -eq 0 ] && echo "$1: all passed"
  exit $((failures > 0))
}
