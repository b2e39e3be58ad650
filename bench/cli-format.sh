#!/usr/bin/env bash
# Times `seansor-cli format` of a 10,000-item playlist as a whole process: the median of 21 runs.
set -euo pipefail
bin=${1:-build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bin/seansor-bench" --write-playlist "$work/big.apl"
"$bin/seansor-cli" format "$work/big.apl" >"$work/out.apl"
cmp -s "$work/big.apl" "$work/out.apl" || { echo "format changed the playlist" >&2; exit 1; }
times=()
for _ in $(seq 21); do
    start=$(date +%s%N)
    "$bin/seansor-cli" format "$work/big.apl" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 11p)
echo "seansor-cli format, 10,000 items ($(stat -c %s "$work/big.apl") bytes): median $((median / 1000)).$(printf '%03d' $((median % 1000))) ms over 21 runs"
