#!/usr/bin/env bash
# The installed game, as a distribution would ship it:
#   check.sh install BUILD WORK PREFIX BINDIR PACKDIR DATAROOTDIR MANDIR
#     installs the build tree into WORK/root (DESTDIR, stripped);
#   check.sh deb BUILD WORK PREFIX BINDIR PACKDIR DATAROOTDIR MANDIR
#     makes the .deb with CPack, installs it with apt-get (root only: it
#     changes the machine) and removes it again at the end, even on failure.
# Either way it checks the layout (the program, its pack without developer
# files, the man page, and what desktops look for under DATAROOTDIR), then
# plays a short script headless with the installed program, which finds its
# pack from its own place and leaves the player's save alone.
set -euo pipefail
mode=$1 build=$2 work=$3 prefix=$4 bindir=$5 packdir=$6 dataroot=$7 mandir=$8
skip=77
passed=0 failed=0

expect() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}
under() { case $1 in /*) echo "$root$1" ;; *) echo "$root$prefix/$1" ;; esac; }

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

if [ "$mode" = install ]; then
    root=$work/root
    DESTDIR=$root cmake --install "$build" --strip >"$work/install.log"
else
    root=
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: the .deb test installs a package with apt-get and needs root (CI runs as root)"
        exit $skip
    fi
    for tool in apt-get dpkg-query dpkg-deb cpack flock; do
        if ! command -v $tool >/dev/null; then
            echo "SKIP: $tool is missing (scripts/setup.sh installs what the tests use)"
            exit $skip
        fi
    done
    # Builds of other work trees may run this test at the same time.
    exec 9>/tmp/gloamhollow-deb-test.lock
    flock -w 900 9
    if dpkg-query -W -f='${Status}' gloamhollow 2>/dev/null | grep -q "ok installed" ||
       [ -e "$prefix/$bindir/gloamhollow" ]; then
        echo "SKIP: gloamhollow is already installed on this machine and the test does not replace it"
        echo "      (apt-get purge gloamhollow removes it, if it is a test's leftover)"
        exit $skip
    fi
    cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log"
    deb=$(ls "$work"/gloamhollow_*.deb)
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    expect "the package depends on SDL, computed from the program" grep -q "libsdl2-2.0-0" <<<"$depends"

    dpkg-query -W -f='${Package}\n' | sort >"$work/before.txt"
    leave_as_found() {
        apt-get purge -y -qq -o DPkg::Lock::Timeout=300 gloamhollow >>"$work/apt.log" 2>&1 || true
        # Whatever apt-get brought in for the package goes too.
        dpkg-query -W -f='${Package}\n' | sort >"$work/after.txt"
        local extra
        extra=$(comm -13 "$work/before.txt" "$work/after.txt")
        if [ -n "$extra" ]; then
            apt-get purge -y -qq -o DPkg::Lock::Timeout=300 $extra >>"$work/apt.log" 2>&1 || true
        fi
    }
    trap leave_as_found EXIT
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
fi

exe=$(under "$bindir")/gloamhollow
pack=$(under "$packdir")
share=$(under "$dataroot")
expect "the program is in $bindir" test -x "$exe"
expect "the pack is in $packdir" test -f "$pack/aliases.txt"
for dev in .pack-stamp contact_sheet.png icons; do
    expect "the developer file $dev is not installed" test ! -e "$pack/$dev"
done
expect "the desktop entry is in $dataroot/applications" \
    test -f "$share/applications/com.quillfen.gloamhollow.desktop"
expect "the metainfo is in $dataroot/metainfo" \
    test -f "$share/metainfo/com.quillfen.gloamhollow.metainfo.xml"
expect "the icons are in $dataroot/icons/hicolor" compgen -G "$share/icons/hicolor/*/apps/*.png" >/dev/null
expect "the man page is in $mandir/man6" test -f "$(under "$mandir")/man6/gloamhollow.6.gz"
# A sanitizer build names the files it was compiled from in its reports; it
# is never what gets installed.
if [ "${GLOAM_SANITIZED:-0}" != 1 ]; then
    expect "no build-tree path is in the installed program" bash -c "! grep -qF '$build' '$exe'"
fi

# A player's own save, which a headless run must not touch.
home=$work/home
mkdir -p "$home/.local/share/gloamhollow" "$work/tmp"
printf 'the player save\n' >"$home/.local/share/gloamhollow/settings.dat"
cat >"$work/play.script" <<'SCRIPT'
wait 3.5
tap 240 413
wait 2
dump dump.json
shot shot.png
SCRIPT
code=0
(cd "$work" && env -i HOME="$home" TMPDIR="$work/tmp" PATH=/usr/bin:/bin \
    "$exe" --headless --verbose --script play.script) >"$work/stdout.txt" 2>"$work/stderr.txt" || code=$?
expect "the installed program plays the script (exit $code)" test $code -eq 0
expect "it found the installed pack" grep -qF "assets $(cd "$pack" && pwd -P)" "$work/stderr.txt"
expect "it wrote the dump" grep -q '"record"' "$work/dump.json"
expect "it wrote the screenshot" test -s "$work/shot.png"
expect "the player's save is untouched" \
    test "$(ls -A "$home/.local/share/gloamhollow")" = settings.dat -a \
    "$(cat "$home/.local/share/gloamhollow/settings.dat")" = "the player save"
expect "its temporary data directory is gone" test -z "$(ls -A "$work/tmp")"
if [ $failed -ne 0 ]; then
    echo "stderr of the run:"
    head -c 4000 "$work/stderr.txt"
fi
echo "package $mode: $passed passed, $failed failed"
[ $failed -eq 0 ]
