# Sourced by the build scripts: `phase DIR NAME command...` runs the command and appends
# "NAME <wall s> <cpu s>" to DIR/phases.txt, where cpu is the user + system time of the command and
# everything it waited for. Keeps the command's exit status.

# The user + system seconds of the shell's finished children. `times` runs in this shell (a command
# substitution would fork and count nothing), so its lines go through a file.
_reef_children_cpu() {
  local f=$1
  times >"$f"
  awk 'NR == 2 { s = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] } printf "%.1f", s }' "$f"
}
phase() {
  local dir=$1 name=$2
  shift 2
  local tmp t0=$EPOCHREALTIME rc=0
  tmp=$(mktemp)
  _reef_children_cpu "$tmp" >"$tmp.0"
  "$@" || rc=$?
  _reef_children_cpu "$tmp" >"$tmp.1"
  awk -v n="$name" -v a="$t0" -v b="$EPOCHREALTIME" -v c="$(cat "$tmp.0")" -v d="$(cat "$tmp.1")" \
    'BEGIN { printf "%s %.1f %.1f\n", n, b - a, d - c }' >>"$dir/phases.txt"
  rm -f "$tmp" "$tmp.0" "$tmp.1"
  return $rc
}
