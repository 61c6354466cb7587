#!/usr/bin/env bash
# Checks that the sources and headers a change touched compile on their own, as the hand build (no
# unity batches) compiles them: a unity batch hides a file that uses what an earlier file of its batch
# included. Every changed .cpp/.c gets a syntax-only pass with its own compile command; every changed
# header (with #pragma once) gets one as the only include of a unit, with the command of the nearest
# source beside it. The commands come from build/includes, configured without batches (clang, every
# target). A full pass would cost over an hour of CPU; a change's files cost seconds each.
#   scripts/include-check.sh [BASE]   the files changed from commit BASE to the work tree; default: the
#                                     commits of the three hours before the last commit (one session's
#                                     work, as CI gets it); --all: every source file
# REEF_JOBS caps the parallel jobs (default: the cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/phase.sh

dir=build/includes
base=${1:-}
if [ -z "$base" ]; then
  since=$(($(git log -1 --format=%ct) - 3 * 3600))
  base=$(git rev-list -1 --before="$since" HEAD 2>/dev/null || true)
  # A history that does not reach that far back (a shallow clone): the last commit's own files. A
  # full pass is only ever asked for by hand.
  [ -n "$base" ] || base=$(git rev-parse -q --verify HEAD^ || true)
  if [ -z "$base" ]; then
    echo "include check: no earlier commit to compare with; nothing checked"
    exit 0
  fi
fi
if [ "$base" = --all ]; then
  mapfile -t changed < <(git ls-files '*.cpp' '*.c' '*.h')
  echo "include check: every file"
else
  git rev-parse --verify -q "$base^{commit}" >/dev/null || { echo "include check: no commit $base" >&2; exit 2; }
  mapfile -t changed < <(git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.c' '*.h')
  echo "include check: files changed since $(git log -1 --format='%h (%cI)' "$base")"
fi

bash scripts/setup.sh >&2
mkdir -p "$dir/units"
phase "$dir" configure env CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DREEF_UNITY=OFF -DREEF_TESTS=ON -DREEF_BENCH=ON -DREEF_FUZZ=OFF -DREEF_SANITIZE=OFF -DREEF_TSAN=OFF >/dev/null

# "FILE<tab>COMMAND" a line: the compiler's command of every source, its object output dropped. The
# commands are shell words as CMake wrote them; JSON escaped their quotes and backslashes.
awk '/^  "command": / { c = $0; sub(/^  "command": "/, "", c); sub(/",?$/, "", c)
                        gsub(/\\"/, "\"", c); gsub(/\\\\/, "\\", c); sub(/ -o [^ ]+/, "", c) }
     /^  "file": / { f = $0; sub(/^  "file": "/, "", f); sub(/",?$/, "", f); print f "\t" c }' \
  "$dir/compile_commands.json" >"$dir/commands.tsv"

# command_of FILE: the command of FILE (absolute), or of the source nearest to it for a header.
command_of() {
  local f=$1 d c
  if [[ $f != *.h ]]; then
    # A fuzz target is built through a wrapper that only renames its entry points and includes it.
    [[ $f == "$root"/fuzz/*.cpp && $f != "$root"/fuzz/*/* ]] && f=$root/$dir/fuzz/targets/${f##*/}
    awk -F'\t' -v f="$f" '$1 == f { print $2; exit }' "$dir/commands.tsv"
    return
  fi
  d=$(dirname "$f")
  while [ "${#d}" -ge "${#root}" ]; do
    # The header's own source, else the source of that directory that sees the most headers (a
    # directory can serve several areas: the test kit's parts).
    c=$(awk -F'\t' -v d="$d/" -v own="${f%.h}.cpp" '
          index($1, d) == 1 && $1 !~ /\/build\// {
            if ($1 == own) { best = $0; exit }
            n = gsub(/ -I/, " -I", $2); if (n > most) { most = n; best = $1 "\t" $2 } }
          END { if (best != "") print best }' "$dir/commands.tsv")
    if [ -n "$c" ]; then
      local unit
      unit="$root/$dir/units/$(echo "${f#"$root"/}" | tr '/' '_').cpp"
      printf '#include "%s"\n' "$f" >"$unit"
      local src=${c%%$'\t'*}
      c=${c#*$'\t'}
      echo "${c/ -c $src/ -c $unit}"
      return
    fi
    d=$(dirname "$d")
  done
}

# checked_through_source HEADER: true when HEADER's own source (same directory and name) is among the
# changed files, is built by a target, and includes HEADER before any other line of the preprocessor.
# Compiling that source then parses the header first, alone, with the very command its own unit would
# get: the same check, so the header needs no unit of its own.
declare -A is_changed=()
for f in "${changed[@]}"; do is_changed[$f]=1; done
checked_through_source() {
  local h=$1 src=${1%.h}.cpp first inc
  [ -n "${is_changed[$src]:-}" ] && [ -f "$src" ] || return 1
  awk -F'\t' -v f="$root/$src" '$1 == f { found = 1; exit } END { exit !found }' "$dir/commands.tsv" || return 1
  first=$(grep -m 1 -E '^[[:space:]]*#' "$src" || true)
  [[ $first =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || return 1
  inc=${BASH_REMATCH[1]}
  # A bare name is found beside the source; a path is found through the area's header tree, whose first
  # component is the area's prefix.
  [ "$inc" = "$(basename "$h")" ] || { [[ $inc == */* ]] && [[ $h == */"${inc#*/}" ]]; }
}

commands=$dir/syntax-commands.txt
: >"$commands"
skipped=0
through_source=0
for f in "${changed[@]}"; do
  [ -f "$f" ] || continue
  if [[ $f == *.h ]] && ! grep -q '^#pragma once' "$f"; then
    continue
  fi
  if [[ $f == *.h ]] && checked_through_source "$f"; then
    through_source=$((through_source + 1))
    continue
  fi
  c=$(command_of "$root/$f")
  if [ -z "$c" ]; then
    skipped=$((skipped + 1))
    continue
  fi
  echo "$c -fsyntax-only" >>"$commands"
done
count=$(wc -l <"$commands")
[ "$skipped" -eq 0 ] || echo "include check: $skipped changed files are built by no target"
[ "$through_source" -eq 0 ] || echo "include check: $through_source changed headers are checked as the first include of their own changed source"
if [ "$count" -eq 0 ]; then
  echo "include check: no changed source or header to check"
  exit 0
fi

failures=$dir/syntax-failures.txt
: >"$failures"
check_one() {
  local out
  if ! out=$(cd "$dir" && sh -c "$1" 2>&1); then
    # One write, so that parallel checks do not interleave their lines.
    local file=${1% -fsyntax-only}
    printf -- '--- %s\n%s\n' "${file##* }" "$(echo "$out" | grep -m 5 -E 'error:')" >>"$failures"
  fi
}
export -f check_one
export dir failures
phase "$dir" check xargs -d '\n' -P "${REEF_JOBS:-$(nproc)}" -n 1 bash -c 'check_one "$0"' <"$commands" || true
if [ -s "$failures" ]; then
  cat "$failures"
  echo "include check: $(grep -c '^--- ' "$failures") of $count files do not compile on their own" \
       "(each must include what it uses)"
  exit 1
fi
echo "include check: all $count changed files compile on their own"
