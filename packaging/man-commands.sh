#!/usr/bin/env bash
# man-commands.sh KORVEL_CLI STATIC_H2M OUTPUT
# Writes help2man's include file: STATIC_H2M, then a COMMANDS section with the --help of every
# command and subcommand of KORVEL_CLI, so the manual page lists each command's options.
set -euo pipefail
# Run by its bare name, so the usage lines say "korvel-cli", not the build's path.
PATH="$(cd "$(dirname "$1")" && pwd):$PATH"
export LC_ALL=C.UTF-8

# The names listed under "Subcommands:" in a help text.
subcommands() {
  awk '/^Subcommands:/ {inside = 1; next} inside && /^  [a-z]/ {print $1; next} inside && !/^  / {inside = 0}'
}

# roff: a backslash is written \e, a minus (options) \-, and a line may not start with a dot or a quote. The exit codes
# common to all commands are left to the main help, given once at the top of the page.
as_roff() {
  sed -e '/^Exit codes (each command/,$d' -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

describe() { # describe WORDS...
  local help
  help=$(korvel-cli "$@" --help)
  printf '.SS "korvel-cli %s"\n.nf\n' "$*"
  as_roff <<<"$help"
  printf '.fi\n'
  for name in $(subcommands <<<"$help"); do describe "$@" "$name"; done
}

{
  cat "$2"
  printf '\n[COMMANDS]\n'
  for name in $(korvel-cli --help | subcommands); do describe "$name"; done
} >"$3"
