#!/bin/bash
# Checks a built Debian package of Ledra: unpacked into a temporary root, it holds every file the
# programs need at run time, every library they link is found, what they load at run time is
# installed, its metadata validates, the manual page documents every command, the completion
# completes, and the unpacked ledra-cli makes a database in a fresh home.
# Usage: package_check.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "package_check: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root/pkg"
pkg=$root/pkg

for f in usr/bin/ledra usr/bin/ledra-cli \
         usr/share/applications/ledra.desktop \
         usr/share/icons/hicolor/scalable/apps/ledra.svg \
         usr/share/man/man1/ledra.1.gz usr/share/man/man1/ledra-cli.1.gz \
         usr/share/bash-completion/completions/ledra-cli \
         usr/share/metainfo/com.quorvane.ledra.metainfo.xml \
         usr/share/doc/ledra/copyright usr/share/doc/ledra/changelog.gz \
         usr/share/ledra/examples/donors.csv usr/share/ledra/examples/donors.ini; do
  [ -f "$pkg/$f" ] || fail "the package lacks /$f"
done
# Nothing outside /usr.
extra=$(cd "$pkg" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$extra" ] || fail "the package installs outside /usr: $extra"

for program in ledra ledra-cli; do
  missing=$(ldd "$pkg/usr/bin/$program" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$program needs libraries that are not found: $missing"
done

# What the programs load at run time must be among the package's dependencies and installed here.
depends=$(dpkg-deb -f "$deb" Depends)
for runtime in firebird3.0-server-core libqt6sql6-ibase qt6-qpa-plugins fonts-dejavu-core; do
  grep -q "$runtime" <<< "$depends" || fail "Depends lacks $runtime: $depends"
  dpkg-query -W -f='${Status}' "$runtime" 2>/dev/null | grep -q "install ok installed" ||
    fail "$runtime is not installed"
done
dpkg-deb -f "$deb" Version | grep -qx '[0-9][0-9.]*' || fail "odd version: $(dpkg-deb -f "$deb" Version)"

appstreamcli validate --no-net "$pkg/usr/share/metainfo/com.quorvane.ledra.metainfo.xml" > "$root/as.out" 2>&1 ||
  { cat "$root/as.out" >&2; fail "appstreamcli refuses the metadata"; }
desktop-file-validate "$pkg/usr/share/applications/ledra.desktop" || fail "desktop-file-validate refuses the menu entry"

# Every command of the usage text has its entry in the manual page.
help=$("$pkg/usr/bin/ledra-cli" --help)
page=$(zcat "$pkg/usr/share/man/man1/ledra-cli.1.gz")
MANWIDTH=80 man -l <(printf '%s\n' "$page") > "$root/man.txt" 2> "$root/man.err" || fail "the manual page does not format"
[ ! -s "$root/man.err" ] || { cat "$root/man.err" >&2; fail "the manual page formats with warnings"; }
commands=$(sed -n 's/^  \([a-z][a-z-]*\).*/\1/p' <<< "$help" | sort -u)
[ -n "$commands" ] || fail "no commands read from ledra-cli --help"
for c in $commands; do
  pattern=${c//-/'\\?-'}    # troff writes a hyphen as \-
  grep -Eq "^\.(B|BI) +\"?$pattern( |\"|$)" <<< "$page" || fail "the manual page does not document the command $c"
done

# The unpacked ledra-cli, with a home of its own, creates the database and reports it.
home=$root/home
mkdir -m 700 "$home" "$root/tmp"
info=$(env -i PATH=/usr/bin:/bin HOME="$home" TEMP="$root/tmp" "$pkg/usr/bin/ledra-cli" info) ||
  fail "the installed ledra-cli info failed"
grep -qx "committees: 0" <<< "$info" || fail "unexpected info: $info"
[ -f "$home/.local/share/Quorvane/Ledra7/ledradb.gdb" ] || fail "no database made in the fresh home"

# The completion offers the commands and, where the program has run, the filer IDs.
complete_words() {  # prints COMPREPLY for the words given
  env -i PATH="$pkg/usr/bin:/usr/bin:/bin" HOME="$home" bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _ledra_cli ledra-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
    printf "%s\n" "${COMPREPLY[@]}"' "$pkg/usr/share/bash-completion/completions/ledra-cli" "$@"
}
[ "$(complete_words ledra-cli limit | sort | tr '\n' ' ')" = "limit-check limits " ] ||
  fail "completion of 'limit': $(complete_words ledra-cli limit | tr '\n' ' ')"
[ "$(complete_words ledra-cli import-names 100 --re)" = "--replace" ] ||
  fail "completion of an option: $(complete_words ledra-cli import-names 100 --re | tr '\n' ' ')"
env -i PATH=/usr/bin:/bin HOME="$home" TEMP="$root/tmp" "$pkg/usr/bin/ledra-cli" generate "$root/demo.lbk" \
  --transactions 40 --names 12 > /dev/null
env -i PATH=/usr/bin:/bin HOME="$home" TEMP="$root/tmp" "$pkg/usr/bin/ledra-cli" restore "$root/demo.lbk" --yes > /dev/null
first=$(env -i PATH=/usr/bin:/bin HOME="$home" "$pkg/usr/bin/ledra-cli" committees | head -n1 | cut -f1)
[ -n "$first" ] || fail "ledra-cli committees lists nothing after a restore"
complete_words ledra-cli report "${first:0:2}" | grep -qx "$first" ||
  fail "completion of a filer ID: $(complete_words ledra-cli report "${first:0:2}" | tr '\n' ' ')"
# The packaged example of the transaction import reads as the README says: line 4 refused.
set +e
example=$(env -i PATH=/usr/bin:/bin HOME="$home" TEMP="$root/tmp" "$pkg/usr/bin/ledra-cli" import-transactions "$first" \
  "$pkg/usr/share/ledra/examples/donors.csv" --map "$pkg/usr/share/ledra/examples/donors.ini" --dry-run)
status=$?
set -e
[ $status -eq 1 ] && grep -q "^Line 4: " <<< "$example" || fail "the packaged example imports otherwise ($status): $example"
echo "package_check: $deb is complete"
