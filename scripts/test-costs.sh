#!/usr/bin/env bash
# Rewrites scripts/test-costs.txt from the times CTest kept in the sanitizer build's last full
# run (scripts/test.sh), keeping the tests that took half a second or more.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
data="${1:-$root/build-asan}/Testing/Temporary/CTestCostData.txt"
out="$root/scripts/test-costs.txt"
{
    sed -n '1,3p' "$out"
    # Lines are "name runs seconds" up to the "---" that starts the list of failed tests.
    awk '$0 == "---" {exit} NF == 3 && $3 >= 0.5 {printf "%.2f %s\n", $3, $1}' "$data" | sort -rn
} > "$out.new"
mv "$out.new" "$out"
