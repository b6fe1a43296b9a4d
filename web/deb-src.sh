#!/usr/bin/env bash
# Adds a deb-src entry for every apt source already configured, so that
# `apt-get source` can fetch the libraries the web build compiles itself.
# The entry is the same source with only its type changed. Runs as root;
# with --check it only says (by its exit status) whether one is there.
set -euo pipefail

has_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
[ "${1:-}" = --check ] && { has_src; exit; }
has_src && exit 0

out=/etc/apt/sources.list.d/gloamhollow-src.sources
list_out=/etc/apt/sources.list.d/gloamhollow-src.list
shopt -s nullglob
: >"$out.tmp"
for f in /etc/apt/sources.list.d/*.sources; do
  [ "$f" = "$out" ] && continue
  sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$f" >>"$out.tmp"
  echo >>"$out.tmp"
done
: >"$list_out.tmp"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && [ "$f" != "$list_out" ] || continue
  sed -nE 's/^deb([[:space:]])/deb-src\1/p' "$f" >>"$list_out.tmp"
done
for t in "$out" "$list_out"; do
  if [ -s "$t.tmp" ] && grep -q . "$t.tmp"; then mv "$t.tmp" "$t"; else rm -f "$t.tmp"; fi
done
has_src || { echo "deb-src: no apt source to copy" >&2; exit 1; }
apt-get update -qq
