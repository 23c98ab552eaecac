#!/bin/sh
# The program under a virtual X display: TERM while its first-start question is open, and the
# display going away, each end it within 10 s; ledra-cli then opens the database and finds the
# backup restored into it.
# Usage: display_end.sh LEDRA LEDRA_CLI
set -u
app=$1
cli=$2
work=$(mktemp -d)
xpid=
apid=
cleanup() {
  [ -n "$apid" ] && kill -KILL "$apid" 2> /dev/null
  [ -n "$xpid" ] && kill -KILL "$xpid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/data" TEMP="$work/tmp" QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_DATA_HOME" "$TEMP"
fail() { echo "FAIL: $*" >&2; exit 1; }

start_display() {
  n=140
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
  xpid=$!
  export DISPLAY=":$n"
  tries=0
  until xdotool getdisplaygeometry > /dev/null 2>&1; do
    tries=$((tries + 1)); [ $tries -gt 100 ] && fail "the virtual display did not start"; sleep 0.1
  done
}

# Waits until the program shows a question over its main window (two windows of its title).
wait_for_question() {
  tries=0
  until [ "$(xdotool search --onlyvisible --name '^Campaign Finance$' 2> /dev/null | wc -l)" -ge 2 ]; do
    tries=$((tries + 1)); [ $tries -gt 600 ] && fail "$1: the first-start question never showed"
    kill -0 "$apid" 2> /dev/null || fail "$1: the program ended before its question showed"
    sleep 0.1
  done
}

# Waits at most 10 s for the program to end; its status then.
wait_for_end() {
  tries=0
  while kill -0 "$apid" 2> /dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ]; then
      top -b -n1 -p "$apid" | tail -n2 >&2
      fail "$1: the program was still running 10 s later"
    fi
    sleep 0.1
  done
  wait "$apid"
  status=$?
  apid=
  return $status
}

# TERM with the first-start question open.
start_display
"$app" > "$work/out1" 2>&1 &
apid=$!
wait_for_question TERM
kill -TERM "$apid"
wait_for_end TERM
echo "TERM: ended with status $?"

# The display goes away under the open question.
"$app" > "$work/out2" 2>&1 &
apid=$!
wait_for_question "lost display"
kill -KILL "$xpid"
xpid=
wait_for_end "lost display"
echo "lost display: ended with status $?"

# The database is whole: ledra-cli restores into it and reads the committee back.
{
  printf '!HDR\tPROD\tVER\tNAME\tDATE\r\nHDR\tLEDRA BOOKS 7\t1\tDATA BACKUP\t2024060110:20:30\r\n'
  printf '!ORGS\tFILERID\tCOMMITTEETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tCHNAME\tTRNAME\tMODIFIED_DATE\tMODIFIED_USER\r\n'
  printf 'ORGS\t111-1111\t1\tAFTER THE END\t1 MAIN ST\tTUCSON\tAZ\t85701\tCHAIR\tTREASURER\t03/01/2024\tUSER\r\n'
  printf '!NAMELIST\tFILERID\tNAMEID\tNAMETS\tNAMETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tMODIFIED_DATE\tMODIFIED_USER\r\n'
  printf '!TRANSACT\tFILERID\tTRANSID\tTRANSTS\tMASTERTRANSID\tTRANSDATE\tAMOUNT\tNAMEID\tCREDITACCOUNTID\tDEBITACCOUNTID\tMODIFIED_DATE\tMODIFIED_USER\r\n'
} > "$work/one.lbk"
"$cli" restore "$work/one.lbk" --yes > "$work/restore" 2>&1 || { cat "$work/restore" >&2; fail "ledra-cli cannot restore into the database"; }
"$cli" committees > "$work/committees" 2>&1 || { cat "$work/committees" >&2; fail "ledra-cli cannot open the database"; }
grep -q "AFTER THE END" "$work/committees" || fail "the restored committee is not listed"
echo "PASS"
