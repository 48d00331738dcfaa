#!/bin/bash
# The examples of the README and of dosber-cli's manual page, run as they are
# written, on the sample archive:
#  1. every command line of the README that starts with build/bin/dosber-cli
#     (lines continued with "\" joined) ends with exit status 0;
#  2. so does every line of the manual page's EXAMPLES (/srv/archive is the
#     sample archive there);
#  3. a README block that shows a command after "$ " and what it prints
#     shows what the command prints, but for what differs from one computer
#     and day to another: the home folder (the examples' is /home/anna), the
#     user and computer, times, serials' years and the chain's hashes.
# Arguments: the source folder, the build folder.
set -euo pipefail
src=$1 build=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/dosber-examples-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
failures=0
cli=$build/bin/dosber-cli
unset DOSBER_REGISTER DOSBER_ROOT XDG_DATA_HOME DOSBER_FONTS
export DOSBER_NO_VIEWER=1 HOME=$work/home/anna
mkdir -p "$HOME" "$work/tmp"
cd "$HOME"

# --- 1. the README's command lines ---------------------------------------------------------
readmelines=$(awk '/^    build\/bin\/dosber-cli / {
    command = substr($0, 5)
    while (command ~ /\\$/ && (getline next_line) > 0) {
      sub(/\\$/, "", command); sub(/^ +/, " ", next_line); command = command next_line
    }
    print command
  }' "$src/README.md")
count=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  command=$(sed "s|build/|$build/|g; s|/tmp/|$work/tmp/|g" <<< "$line")
  if bash -c "$command" > "$work/out" 2>&1; then
    count=$((count + 1))
  else
    fail "README: '$line' ended with status $?: $(tail -n 3 "$work/out")"
  fi
done <<< "$readmelines"
[ "$count" -ge 5 ] || fail "only $count command lines found in the README"
echo "the README's $count command lines ran"

# --- 2. the manual page's examples ------------------------------------------------------------
count=0
while IFS= read -r line; do
  command=$(sed "s|^dosber-cli|\"$cli\"|; s|/srv/archive|$build/sample|g" <<< "$line")
  if bash -c "$command" > "$work/out" 2>&1; then
    count=$((count + 1))
  else
    fail "dosber-cli(1): '$line' ended with status $?: $(tail -n 3 "$work/out")"
  fi
done < <(sed -n '/^\.SH EXAMPLES/,/^\.fi/{/^dosber/p}' "$src/packaging/man/dosber-cli.1.in" | sed 's/\\-/-/g')
[ "$count" -ge 3 ] || fail "only $count examples found in the manual page"
echo "the manual page's $count examples ran"

# --- 3. what the README shows printed ---------------------------------------------------------
# What differs between computers and days, made alike on both sides.
normal() {
  sed -E "s|$work/[a-z]*/home/anna|/home/anna|g; s|$work/home/anna|/home/anna|g
          s/^Kiadta: [^,]*, /Kiadta: …, /
          s/[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}\\.? [0-9]{2}:[0-9]{2}(:[0-9]{2})?/<idő>/g
          s|\\b20[0-9]{2}/([0-9]{6})|<év>/\\1|g
          s/[0-9a-f]{64}/<hash>/g"
}
# The shared register's example: a clerk's settings file naming it.
pghome=$work/pg/home/anna
mkdir -p "$pghome/.local/share/Kalibra Bt/Params/Veltor"
printf '[exepar]\nnyilvántartás=host=db.local dbname=dosber user=anna\n' \
  > "$pghome/.local/share/Kalibra Bt/Params/Veltor/veltor.par"
count=0
while IFS= read -r start; do
  command=$(sed -n "${start}s/^    \\$ //p" "$src/README.md")
  shown=$(awk -v from=$((start + 1)) 'NR >= from { if (!/^    /) exit; print substr($0, 5) }' "$src/README.md")
  home=$HOME
  [[ "$shown" == *PostgreSQL* ]] && home=$pghome
  printed=$(cd "$home" && HOME=$home bash -c "$(sed "s|^dosber-cli|\"$cli\"|" <<< "$command")" 2>&1 || true)
  if diff <(normal <<< "$shown") <(normal <<< "$printed") > "$work/diff"; then
    count=$((count + 1))
  else
    fail "README line $start, '$command': what it shows differs from what it prints:
$(cat "$work/diff")"
  fi
done < <(grep -n '^    \$ dosber-cli ' "$src/README.md" | cut -d: -f1)
[ "$count" -ge 3 ] || fail "only $count printed examples found in the README"
echo "the README's $count printed examples print what it shows"
[ "$failures" = 0 ]
