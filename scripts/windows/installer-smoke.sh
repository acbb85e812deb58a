#!/usr/bin/env bash
# Installs the program silently for the current user under Wine, runs the installed
# corvanta-cli.exe, then uninstalls it and checks that its files are gone; then installs it into
# a folder holding the user's files and checks that the uninstall leaves every one of them.
# Usage: installer-smoke.sh INSTALLER
set -euo pipefail
installer=$(realpath "$1")
here="$(cd "$(dirname "$0")" && pwd)"
run() { "$here/wine-run.sh" "$@"; }
export WINEPREFIX="${WINEPREFIX:-$(cd "$here/../.." && pwd)/build/windows/wine}"
prefix=$WINEPREFIX
# The per-user programs folder of the Wine user.
dir=$(ls -d "$prefix"/drive_c/users/*/AppData/Local 2>/dev/null | grep -v /Public/ | head -1)/Programs/Corvanta
run "$installer" /S
[ -f "$dir/corvanta.exe" ] && [ -f "$dir/Uninstall.exe" ] || { echo "Not installed in $dir" >&2; exit 1; }
version=$(run "$dir/corvanta-cli.exe" --version | tr -d '\r')
echo "Installed: $version"
menu=$(ls "$prefix"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/"Start Menu"/Programs/Corvanta.lnk 2>/dev/null | head -1)
[ -n "$menu" ] || { echo "No Start menu entry" >&2; exit 1; }
run "$dir/Uninstall.exe" /S "_?=$(printf 'Z:%s' "${dir//\//\\}")"
# The uninstaller cannot delete itself while it runs from the folder.
rm -f "$dir/Uninstall.exe"
rmdir "$dir" 2>/dev/null || true
[ ! -e "$dir" ] || { echo "Left behind after the uninstall:" >&2; ls -R "$dir" >&2; exit 1; }
echo "Installed, run and uninstalled"

# Into a folder that holds the user's files: the program goes into a folder of its own there,
# and the uninstall removes that folder's files only.
tools="$prefix/drive_c/Outils"
rm -rf "$tools"
mkdir -p "$tools/licenses"
printf 'mes notes\r\n' >"$tools/notes.txt"
printf 'un autre programme' >"$tools/autre programme.exe"
printf 'une icone' >"$tools/logo.ico"
printf 'ma licence\r\n' >"$tools/licenses/ma licence.txt"
before=$(cd "$tools" && find . -type f -exec md5sum {} + | LC_ALL=C sort)
run "$installer" /S '/D=C:\Outils'
[ -f "$tools/Corvanta/corvanta.exe" ] || { echo "Not installed in a folder of its own: $tools/Corvanta" >&2; ls -R "$tools" >&2; exit 1; }
run "$tools/Corvanta/Uninstall.exe" /S '_?=C:\Outils\Corvanta'
rm -f "$tools/Corvanta/Uninstall.exe"
rmdir "$tools/Corvanta" 2>/dev/null || true
after=$(cd "$tools" && find . -type f -exec md5sum {} + | LC_ALL=C sort)
[ ! -e "$tools/Corvanta" ] || { echo "Left behind after the uninstall:" >&2; ls -R "$tools/Corvanta" >&2; exit 1; }
[ "$before" = "$after" ] || { echo "The user's files changed:" >&2; diff <(echo "$before") <(echo "$after") >&2; exit 1; }
rm -rf "$tools"
echo "Installed beside the user's files into a folder of its own; the uninstall left them all"
