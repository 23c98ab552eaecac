#!/bin/sh
# A restore of a large file stopped by SIGINT or SIGKILL part-way leaves the previous data as it
# was; SIGINT ends with status 130 and says so.
# Usage: interrupted_restore.sh LEDRA_CLI
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" TEMP="$work/tmp"
mkdir -p "$XDG_DATA_HOME" "$TEMP"
log_dir="$XDG_DATA_HOME/Quorvane/Ledra7/log"
fail() { echo "FAIL: $*" >&2; exit 1; }

header() {
  printf '!HDR\tPROD\tVER\tNAME\tDATE\r\nHDR\tLEDRA BOOKS 7\t1\tDATA BACKUP\t2024060110:20:30\r\n'
}
orgs() {
  printf '!ORGS\tFILERID\tCOMMITTEETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tCHNAME\tTRNAME\tMODIFIED_DATE\tMODIFIED_USER\r\n'
  printf 'ORGS\t%s\t1\t%s\t1 MAIN ST\tTUCSON\tAZ\t85701\tCHAIR\tTREASURER\t03/01/2024\tUSER\r\n' "$1" "$2"
}
names_head() {
  printf '!NAMELIST\tFILERID\tNAMEID\tNAMETS\tNAMETYPEID\tNAME\tADDRESS1\tCITY\tSTATE\tZIP\tMODIFIED_DATE\tMODIFIED_USER\r\n'
}
trans_head() {
  printf '!TRANSACT\tFILERID\tTRANSID\tTRANSTS\tMASTERTRANSID\tTRANSDATE\tAMOUNT\tNAMEID\tCREDITACCOUNTID\tDEBITACCOUNTID\tMODIFIED_DATE\tMODIFIED_USER\r\n'
}

# The previous data: one committee with a name and a transaction.
{
  header; orgs 111-1111 'PREVIOUS COMMITTEE'; names_head
  printf 'NAMELIST\t111-1111\t1\t01/02/2024\t4\tVENDOR 1\t1 ST\tTUCSON\tAZ\t85701\t01/02/2024\tUSER\r\n'
  trans_head
  printf 'TRANSACT\t111-1111\t1\t01/02/2024\t1\t01/02/2024\t75.25\t1\t700\t400\t01/02/2024\tUSER\r\n'
} > "$work/previous.lbk"
"$cli" restore "$work/previous.lbk" --yes > /dev/null 2>&1 || fail "previous data not restored"
"$cli" backup "$work/before.lbk" > /dev/null 2>&1 || fail "backup before"

# A large file: many names and transactions of one committee.
{
  header; orgs 900-0001 'LARGE COMMITTEE'; names_head
  awk 'BEGIN { for (i = 1; i <= 20000; i++)
    printf "NAMELIST\t900-0001\t%d\t03/01/2024\t1\tDOE %d, JANE\t%d ELM ST\tTUCSON\tAZ\t85701\t03/01/2024\tUSER\r\n", i, i, i }'
  trans_head
  awk 'BEGIN { for (i = 1; i <= 200000; i++)
    printf "TRANSACT\t900-0001\t%d\t03/01/2024\t%d\t03/01/2024\t%d.25\t%d\t100\t210\t03/01/2024\tUSER\r\n", i, i, i % 500 + 1, i % 20000 + 1 }'
} > "$work/large.lbk"

for sig in INT KILL; do
  rm -rf "$log_dir"
  "$cli" restore "$work/large.lbk" --yes > "$work/out" 2> "$work/err" &
  pid=$!
  # Wait until the restore has begun replacing the data.
  tries=0
  until grep -qs "Restoring from" "$log_dir"/*.LOG; do
    tries=$((tries + 1))
    [ $tries -gt 600 ] && { kill -KILL $pid; fail "$sig: the restore never began"; }
    kill -0 $pid 2> /dev/null || fail "$sig: the restore ended before it could be interrupted"
    sleep 0.1
  done
  sleep 0.5
  kill -0 $pid 2> /dev/null || fail "$sig: the restore ended before it could be interrupted"
  kill -$sig $pid
  wait $pid
  status=$?
  if [ $sig = INT ]; then
    [ $status -eq 130 ] || fail "INT: status $status, stderr: $(cat "$work/err")"
    grep -q "Interrupted; nothing was changed." "$work/err" || fail "INT: stderr: $(cat "$work/err")"
    grep -q "Error" "$work/err" && fail "INT: stderr blames the file: $(cat "$work/err")"
  else
    [ $status -eq 137 ] || fail "KILL: status $status"
  fi
  "$cli" backup "$work/after.lbk" > /dev/null 2>&1 || fail "$sig: backup after"
  # The header's date differs; every other line must be the same.
  tail -n +3 "$work/before.lbk" > "$work/before.rows"
  tail -n +3 "$work/after.lbk" > "$work/after.rows"
  cmp -s "$work/before.rows" "$work/after.rows" || fail "$sig: the previous data changed"
done
echo "ok"
