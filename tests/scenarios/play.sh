#!/usr/bin/env bash
# Plays one scenario script headless on a fresh installation of its own; the game's exit status is
# the test's (3 when an expectation failed, 2 when the script cannot be played).
# Usage: play.sh VELKAR SCRIPT
set -uo pipefail
game=$1
script=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
timeout --kill-after=5 170 "$game" --headless --data-dir "$scratch" --script "$script"
