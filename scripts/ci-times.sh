#!/usr/bin/env bash
# Where a CI run's time went, from what its builds left behind: per build directory the wall and CPU
# seconds of each phase (phases.txt, written by scripts/build.sh, scripts/test.sh and scripts/fuzz.sh),
# the compile, archive and link seconds summed from ninja's log, the ten slowest compilations and links,
# and the programs a directory builds that no test of it runs.
#   scripts/ci-times.sh [build dir...]      default: build/test build/includes build/asan build/tsan build/release
# Ninja's log holds the edges of the last build that ran them: after a warm run, only what was rebuilt.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=("$@")
[ ${#dirs[@]} -gt 0 ] || dirs=(build/test build/includes build/asan build/tsan build/release)

echo "phase seconds (wall / cpu):"
printf '  %-13s %-10s %10s %10s\n' dir phase wall cpu
for d in "${dirs[@]}"; do
  [ -f "$d/phases.txt" ] || continue
  awk -v d="$d" '{ w[$1] += $2; c[$1] += $3; if (!($1 in seen)) { seen[$1] = 1; order[n++] = $1 } }
       END { for (i = 0; i < n; i++) printf "  %-13s %-10s %10.1f %10.1f\n", d, order[i], w[order[i]], c[order[i]] }' \
      "$d/phases.txt"
done

# Ninja log lines: start ms, end ms, mtime, output, hash. An output's kind by its name.
kinds='function kind(o) { if (o ~ /\.(o|obj)$/) return "compile";
                         if (o ~ /\.a$/) return "archive"; if (o ~ /(^|\/)[^.\/]+$/) return "link"; return "other" }'
echo
echo "ninja edge seconds (summed over jobs):"
printf '  %-13s %10s %10s %10s %8s\n' dir compile archive link units
for d in "${dirs[@]}"; do
  [ -f "$d/.ninja_log" ] || continue
  awk -F'\t' -v d="$d" "$kinds"'
      NR > 1 { k = kind($4); s[k] += ($2 - $1) / 1000; if (k == "compile") n++ }
      END { printf "  %-13s %10.0f %10.0f %10.0f %8d\n", d, s["compile"], s["archive"], s["link"], n }' \
      "$d/.ninja_log"
done

for what in compile link; do
  echo
  echo "ten slowest ${what}s:"
  for d in "${dirs[@]}"; do
    [ -f "$d/.ninja_log" ] && awk -F'\t' -v d="$d" -v w="$what" "$kinds"'
        NR > 1 && kind($4) == w { printf "%8.1f  %s/%s\n", ($2 - $1) / 1000, d, $4 }' "$d/.ninja_log"
  done | sort -rn | head -n 10
done

echo
echo "programs built that no test of their directory runs:"
for d in "${dirs[@]}"; do
  [ -f "$d/.ninja_log" ] || continue
  run=$(ctest --test-dir "$d" --show-only=json-v1 2>/dev/null | grep -A1 '"command"' | grep -o '"/[^"]*"' | tr -d '"' |
        xargs -r -n1 basename | sort -u)
  awk -F'\t' "$kinds"' NR > 1 && kind($4) == "link" { print $4 }' "$d/.ninja_log" | xargs -r -n1 basename | sort -u |
    while read -r prog; do
      grep -qx "$prog" <<<"$run" || echo "  $d: $prog"
    done
done
