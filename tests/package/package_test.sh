#!/usr/bin/env bash
# Builds the Debian package, installs it, and uses the installed programs: quilletc --help, the sample
# compiled into a book that verifies and searches, the guide, the desktop files and the manual page.
# As root with CI set, the package goes through dpkg -i and dpkg -r on this system; otherwise it is
# unpacked into a clean root folder, made read-only as an installed system folder is. The compile
# runs as an ordinary user (nobody, when the test runs as root), so the application folder cannot be
# written and the per-user folders must take the projects, the staging folder and the output.
# Usage: package_test.sh CPACK_CONFIG SAMPLE_DIR
set -uo pipefail
cpack_config=$1
sample=$(readlink -f "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/quillet-package-test.XXXXXX")
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
use_dpkg=0
[ "$(id -u)" -eq 0 ] && [ -n "${CI:-}" ] && use_dpkg=1
cleanup() {
  [ $use_dpkg -eq 1 ] && dpkg -s quillet >/dev/null 2>&1 && dpkg -P quillet >/dev/null 2>&1
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cpack --config "$cpack_config" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb=$(ls "$work"/out/quillet_*.deb 2>/dev/null | head -n 1)
[ -f "$deb" ] || { echo "FAIL: no package was written" >&2; exit 1; }

# Debian's own checker: an error fails the test; warnings are shown (make package fails on them).
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors: $(cat "$work/lintian.log")"
  cat "$work/lintian.log"
fi

# The package declares what the programs need at run time, by names this system knows.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libgtk-3-0 libwebkit2gtk-4.1-0 libsqlite3-0; do
  case $depends in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
# Linked into the programs, or loaded only when present: never a dependency of the package.
for lib in libdeflate0 libicu libspeechd2; do
  case $depends in *"$lib"*) fail "Depends names $lib, which the programs carry or load on demand: $depends" ;; esac
done
for dep in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//' | tr -d ' '); do
  apt-cache show "$dep" >/dev/null 2>&1 || dpkg -s "$dep" >/dev/null 2>&1 || fail "Depends names an unknown package: $dep"
done
contents=$(dpkg-deb -c "$deb")
for path in ./usr/lib/quillet/quilletc ./usr/lib/quillet/ebook ./usr/lib/quillet/guide \
            "./usr/lib/quillet/Templates/Control Bar/Classic/index.html" \
            "./usr/lib/quillet/Templates/Search Bar/Classic/index.html" \
            ./usr/bin/quilletc ./usr/share/man/man1/quilletc.1.gz ./usr/share/mime/packages/quillet.xml \
            ./usr/share/doc/quillet/copyright ./usr/share/doc/quillet/changelog.gz \
            ./usr/share/applications/quillet-guide.desktop ./usr/share/icons/hicolor/scalable/apps/quillet-guide.svg; do
  grep -qF -- " $path" <<<"$contents" || fail "the package lacks $path"
done
grep -q -- "-> \.\./lib/quillet/quilletc$" <<<"$contents" || fail "/usr/bin/quilletc is no relative link to the program"
# Installed-Size is what the files take, counted as dpkg counts it (links count once, not as the
# program they point to).
declared=$(dpkg-deb -f "$deb" Installed-Size)
counted=$(awk '$1 ~ /^-/ { kib += int(($3 + 1023) / 1024); next } { kib += 1 } END { print kib }' <<<"$contents")
[ "$declared" -ge $((counted - 8)) ] && [ "$declared" -le $((counted + 8)) ] ||
  fail "Installed-Size says $declared KiB; the files take $counted KiB"

if [ $use_dpkg -eq 1 ]; then
  apt-get install -y -qq "$deb" >"$work/install.log" 2>&1 || dpkg -i "$deb" >>"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; echo "FAIL: installing the package" >&2; exit 1; }
  root=""
else
  root=$work/root
  dpkg-deb -x "$deb" "$root" || { echo "FAIL: unpacking the package" >&2; exit 1; }
  chmod -R a-w "$root/usr"
fi
app=$root/usr/lib/quillet
quilletc=$root/usr/bin/quilletc

# The programs find every library they link.
for program in "$app"/quilletc "$app"/ebook "$app"/guide; do
  missing=$(ldd "$program" 2>&1 | grep "not found")
  [ -z "$missing" ] || fail "$program: $missing"
done

# An ordinary user: the one running the test, or nobody for root.
home=$work/home
mkdir -p "$home" "$work/book"
cp -r "$sample" "$work/project"
chmod -R a+rwX "$home" "$work/book" "$work/project"
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    env -i PATH=/usr/bin:/bin HOME="$home" setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    env -i PATH=/usr/bin:/bin HOME="$home" "$@"
  fi
}

as_user "$quilletc" --help >"$work/help.txt" 2>&1 || fail "quilletc --help: exit $?"
grep -q "check-links" "$work/help.txt" || fail "quilletc --help lists no check-links: $(cat "$work/help.txt")"

book=$work/book/garden-birds
as_user "$quilletc" build "$work/project/sample.qlb" --output "$book" >"$work/build.log" 2>&1 ||
  fail "compiling the sample with the installed quilletc: $(cat "$work/build.log")"
as_user "$quilletc" verify "$book" >/dev/null 2>&1 || fail "the compiled book does not verify"
as_user "$quilletc" check-links "$book" >/dev/null 2>&1 || fail "the compiled book has broken links"
# Outputs are read whole before grep looks at them: grep -q stops at its first match, and with
# pipefail the writer's broken pipe would count as a failure.
found=$(as_user "$quilletc" search "$book" nest)
grep -q "quillet://" <<<"$found" || fail "searching the compiled book finds nothing"
template=$(as_user "$quilletc" cat "$book" 'Search\index.html')
grep -qi "search" <<<"$template" || fail "the book lacks the installed search template"
[ -d "$home/.cache/quillet/Temp" ] || fail "the staging folder is not in the user's cache folder"
[ -z "$(ls -A "$home/.cache/quillet/Temp" 2>/dev/null)" ] || fail "the staging folder was not left empty"
for folder in Projects Temp Output; do
  [ ! -e "$app/$folder" ] || fail "the compile wrote $folder into the application folder"
done
as_user "$quilletc" new "$work/project/new.qlb" >/dev/null 2>&1 || fail "quilletc new with the installed program"
grep -q "^Compiler-OutEXEFile=$home/.local/share/quillet/Output/" "$work/project/new.qlb" ||
  fail "a new project does not propose its output in the user's data folder: $(grep OutEXEFile "$work/project/new.qlb")"

as_user "$quilletc" verify "$app/guide" >/dev/null 2>&1 || fail "the installed guide does not verify"
as_user "$quilletc" check-links "$app/guide" >/dev/null 2>&1 || fail "the installed guide has broken links"

share=$root/usr/share
xmllint --noout "$share/mime/packages/quillet.xml" 2>/dev/null || fail "the MIME entry is no well-formed XML"
grep -q 'glob pattern="\*.qlb"' "$share/mime/packages/quillet.xml" || fail "the MIME entry does not claim *.qlb"
grep -q "^Exec=/usr/lib/quillet/guide$" "$share/applications/quillet-guide.desktop" || fail "the guide's menu entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$share/applications/quillet-guide.desktop" || fail "the guide's menu entry does not validate"
fi
man_warnings=$(zcat "$share/man/man1/quilletc.1.gz" | MANWIDTH=80 man --warnings -l - 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"
manual=$(zcat "$share/man/man1/quilletc.1.gz" | MANWIDTH=80 man -l - 2>/dev/null)
grep -q "check-links BOOK" <<<"$manual" || fail "the manual page lacks check-links"

if [ $use_dpkg -eq 1 ]; then
  dpkg -r quillet >/dev/null 2>&1 || fail "dpkg -r quillet"
  [ ! -e /usr/lib/quillet ] || fail "removing the package left /usr/lib/quillet: $(ls -A /usr/lib/quillet)"
  [ ! -e /usr/bin/quilletc ] || fail "removing the package left /usr/bin/quilletc"
fi

[ "$failures" -eq 0 ] && echo "package: all passed ($(basename "$deb"), $([ $use_dpkg -eq 1 ] && echo "dpkg -i" || echo "clean root"))"
exit $((failures > 0))
