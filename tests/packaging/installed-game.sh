#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a distribution would ship: the desktop
# entry and metainfo validate (where the validators are installed), the installed game plays with its
# own data, still does after the prefix moves, and a lone binary refuses to start without data.
# Usage: installed-game.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
share=$scratch/prefix/share
for f in bin/velkar share/velkar/settings.json share/velkar/track/modules.json \
         share/applications/com.example.velkar.desktop share/metainfo/com.example.velkar.metainfo.xml \
         share/icons/hicolor/48x48/apps/com.example.velkar.png share/icons/hicolor/scalable/apps/com.example.velkar.svg; do
  [ -e "$scratch/prefix/$f" ] || fail "not installed: $f"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$share/applications/com.example.velkar.desktop" || fail "desktop entry does not validate"
else
  echo "desktop-file-validate not installed; desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$share/metainfo/com.example.velkar.metainfo.xml" ||
    fail "metainfo does not validate"
else
  echo "appstreamcli not installed; metainfo not validated"
fi
# A store shows the game's ads and in-app purchases from its content rating.
for attribute in money-advertising money-purchasing; do
  grep -q "<content_attribute id=\"$attribute\">intense<" "$share/metainfo/com.example.velkar.metainfo.xml" ||
    fail "the content rating does not declare $attribute"
done

# Plays from the prefix, then from the same prefix moved elsewhere: the data is found from the
# executable, not from where the game was built.
play() {
  local game=$1 data=$2
  "$game" --headless --frames 30 --data-dir "$data" || fail "$game exited with $?"
  local log=$data/state/velkar.log
  [ -f "$log" ] || fail "no log at $log"
  if grep -q "built-in straights\|data files are missing\|no settings are available" "$log"; then
    fail "$game played without its data: $(grep -m1 "built-in straights\|missing\|no settings" "$log")"
  fi
}
play "$scratch/prefix/bin/velkar" "$scratch/data1"
mv "$scratch/prefix" "$scratch/moved"
play "$scratch/moved/bin/velkar" "$scratch/data2"

# A binary with no data beside it says so and exits, rather than playing a degraded game.
mkdir -p "$scratch/lonely"
cp "$scratch/moved/bin/velkar" "$scratch/lonely/velkar"
set +e
message=$(env -u VELKAR_ASSETS "$scratch/lonely/velkar" --headless --frames 5 --data-dir "$scratch/data3" 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] || fail "lone binary exited with $status, expected 1"
[ "$(grep -c "data files are missing" <<<"$message")" -eq 1 ] || fail "lone binary did not say it once: $message"
echo "installed game checked"
