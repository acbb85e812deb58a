#!/usr/bin/env bash
# Tests the Windows program under Wine: the test programs, the command line against the Linux
# build over every fixture and corpus file, the window on a virtual display, and the installer.
# Usage: test.sh BUILD OUT: the Windows build folder and the folder of the portable program.
set -euo pipefail
build=$1 out=$2
root=$PWD
wine_run=$root/scripts/windows/wine-run.sh
export WINEPREFIX="${WINEPREFIX:-$root/build/windows/wine}"
status=0

echo "== Wine prefix ($WINEPREFIX)"
"$wine_run" wineboot --init > /dev/null 2>&1 || true
# One Wine server for every test program and run, not one started for each.
"$wine_run" wineserver -p 2>/dev/null || true
trap '"$wine_run" wineserver -k 2>/dev/null || true' EXIT

echo "== Test programs under Wine"
ctest --test-dir "$build" --output-on-failure || status=1

echo "== corvanta-cli.exe against the Linux build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANTA_BUILD_TESTS=OFF > /dev/null
cmake --build build/release --target corvanta-cli
cli=$out/corvanta-cli-wine
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine_run" "$root/$out/Corvanta/corvanta-cli.exe" > "$cli"
chmod +x "$cli"
# Wine itself now and then dies of a segmentation fault or loses its server: such a run goes
# again once, and the count is shown.
bench/compare --timeout 120 --drive Z --retry-crashes build/release/cli/corvanta-cli "$cli" || status=1

echo "== A merge from a folder whose path is longer than 300 characters"
# Run from a working folder that holds other .vcf files: every card of the chosen folder, and
# only those, is merged.
long=$(mktemp -d "$root/$out/long.XXXXXX")
deep=$long
for i in 1 2 3 4 5 6; do deep="$deep/dossier-de-contacts-$i-dont-le-nom-est-long-de-soixante-caracteres"; done
mkdir -p "$deep" "$long/work"
for name in Alpha Beta Gamma; do
    printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:%s;Ann;;;\r\nEND:VCARD\r\n' "$name" >"$deep/$name.vcf"
done
printf 'BEGIN:VCARD\r\nVERSION:2.1\r\nN:Other;Card;;;\r\nEND:VCARD\r\n' >"$long/work/other.vcf"
windows_deep="Z:${deep//\//\\}"
echo "   folder path: ${#windows_deep} characters"
if (cd "$long/work" && "$wine_run" "$root/$out/Corvanta/corvanta-cli.exe" merge "$windows_deep" merged.vcf --force >/dev/null) &&
    [ "$(grep -c '^BEGIN:VCARD' "$long/work/merged.vcf")" = 3 ] && ! grep -q Other "$long/work/merged.vcf"; then
    echo "   every card of the long folder, none of the working folder"
else
    echo "The merge from the long folder path went wrong" >&2
    status=1
fi
rm -rf "$long"

echo "== corvanta-cli.exe /?"
if "$wine_run" "$root/$out/Corvanta/corvanta-cli.exe" '/?' | grep -q '^Usage: corvanta-cli'; then
    echo "   the help"
else
    echo "corvanta-cli.exe /? does not show the help" >&2
    status=1
fi

echo "== The window on a virtual display"
bash scripts/windows/window-smoke.sh "$out/Corvanta/corvanta.exe" "$out/window.png" || status=1

echo "== The installer"
bash scripts/windows/installer-smoke.sh "$out"/Corvanta-Setup-*.exe || status=1

[ $status = 0 ] && echo "Windows tests: all passed" || echo "Windows tests: some failed"
exit $status
