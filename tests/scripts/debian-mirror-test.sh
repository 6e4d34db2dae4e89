#!/usr/bin/env bash
# Checks the mirror lookup of scripts/setup against sample apt configurations
# in a temporary root. Sourcing the script only defines its functions.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/setup
source "$here/../../scripts/setup"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

# expect NAME EXPECTED: runs the lookup on the current sample root.
expect() {
    local got
    got=$(APT_ROOT="$root" debian_mirror)
    if [ "$got" = "$2" ]; then
        echo "ok   $1"
    else
        echo "FAIL $1: expected '$2', got '$got'"
        failures=$((failures + 1))
    fi
}

reset_root() {
    rm -rf "$root/etc"
    mkdir -p "$root/etc/apt/sources.list.d"
}

# deb822: the security stanza comes first and is skipped; so is a stanza of
# another distribution's suite.
reset_root
cat > "$root/etc/apt/sources.list.d/debian.sources" <<'SRC'
Types: deb
URIs: file:///srv/security/debian-security
Suites: bookworm-security
Components: main

Types: deb
# a comment inside a stanza
URIs: file:///srv/other/ubuntu
Suites: jammy
Components: main

Types: deb deb-src
URIs: file:///srv/archive-a/debian file:///srv/archive-b/debian
Suites: bookworm bookworm-updates
Components: main
SRC
expect "deb822 skips security and foreign suites, takes the first URI" "file:///srv/archive-a/debian"

# deb822: the last stanza without a trailing blank line or newline counts.
reset_root
printf 'Types: deb\nURIs: file:///srv/last/debian\nSuites: trixie' > "$root/etc/apt/sources.list.d/zz.sources"
expect "deb822 last stanza without newline" "file:///srv/last/debian"

# deb822 files are read in name order; the first file with a match wins.
reset_root
printf 'URIs: file:///srv/first/debian\nSuites: sid\n' > "$root/etc/apt/sources.list.d/a.sources"
printf 'URIs: file:///srv/second/debian\nSuites: stable\n' > "$root/etc/apt/sources.list.d/b.sources"
expect "deb822 first file wins" "file:///srv/first/debian"

# No usable deb822 stanza: sources.list, with [options] of one or more words.
reset_root
printf 'URIs: file:///srv/other/ubuntu\nSuites: jammy\n' > "$root/etc/apt/sources.list.d/ubuntu.sources"
cat > "$root/etc/apt/sources.list" <<'SRC'
# deb file:///srv/commented/debian bookworm main
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg arch=amd64] file:///srv/security/debian-security bookworm-security main
deb file:///srv/updates/debian-security bookworm-security main
  deb-src [ arch=amd64 ] file:///srv/list/debian bookworm main
deb file:///srv/later/debian bookworm main
SRC
expect "sources.list skips comments, options and security lines" "file:///srv/list/debian"

# Nothing configured at all.
reset_root
expect "no configuration gives nothing" ""

# Only security archives.
reset_root
echo "deb file:///srv/security/debian-security bookworm-security main" > "$root/etc/apt/sources.list"
expect "only security archives give nothing" ""

[ "$failures" -eq 0 ]
