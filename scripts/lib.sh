# shellcheck shell=bash disable=SC2034  # the variables set here are the sourcing script's
# Shell helpers shared by the scripts: source it, don't run it.
#   . "$(dirname "$0")/lib.sh"            (from scripts/windows/: "$(dirname "$0")/../lib.sh")
# Sets korvel_root to the repository's top folder.

korvel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Processes started through these helpers, ended by stop_started.
started_pids=()

# install_missing PACKAGE...: installs the Debian packages that are not installed yet, through sudo
# only when not root. apt's own output goes to standard error, so a script's standard output stays its own.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# start_demo_site PROGRAM OUTPUT_FILE [SITE_ARGS...]: starts korvel-demo-site on a free port, its output in
# OUTPUT_FILE, and waits for the port it prints on its first line. Sets site_pid, site_port and site_root
# (http://127.0.0.1:PORT/); fails with the site's output when it does not start within 10 s.
start_demo_site() {
  local program=$1 output=$2
  shift 2
  "$program" --port 0 "$@" >"$output" 2>&1 &
  site_pid=$!
  started_pids+=("$site_pid")
  site_port=""
  for _ in $(seq 100); do
    site_port=$(head -n 1 "$output" | grep -x '[0-9]\+' || true)
    [ -n "$site_port" ] && break
    sleep 0.1
  done
  if [ -z "$site_port" ]; then
    echo "the demo site did not start:" >&2
    cat "$output" >&2
    return 1
  fi
  site_root="http://127.0.0.1:$site_port/"
}

# start_xvfb FOLDER: a private 800x600 Xvfb display (its number kept in FOLDER/display); sets DISPLAY
# and xvfb_pid.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$1/display" 2>/dev/null &
  xvfb_pid=$!
  started_pids+=("$xvfb_pid")
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    sleep 0.1
  done
  DISPLAY=":$(cat "$1/display")"
  export DISPLAY
}

# stop_started: ends what start_demo_site and start_xvfb started, newest first, and waits for it.
stop_started() {
  local i
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    kill "${started_pids[i]}" 2>/dev/null || true
    wait "${started_pids[i]}" 2>/dev/null || true
  done
  started_pids=()
}
