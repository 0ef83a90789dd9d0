#!/usr/bin/env bash
# Every C and C++ file the tree tracks follows .clang-format; prints the files that do not and fails.
# With --fix it formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.c')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" "$format" -i
  exit 0
fi

bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" "$format" --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
  echo "Not formatted (run scripts/check-format.sh --fix):"
  echo "$bad"
  exit 1
fi
