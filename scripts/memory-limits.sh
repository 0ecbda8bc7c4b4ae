#!/usr/bin/env bash
# Starts the real game under one address-space limit after another (`ulimit -v`, in KB) on a
# virtual screen and prints a table of how each run ended: the exit status or the signal, whether
# the out-of-memory box showed, and the last line the program wrote to standard error.
# The game runs with its default settings (the music on) and SDL's silent audio driver unless
# SDL_AUDIODRIVER says otherwise, so that the synthesiser really starts; the opening is skipped
# with a key as soon as it runs.
# - A run that brings up the title and plays on for --settle seconds "runs": it is ended with
#   SIGTERM and its status is the status of that end.
# - After the out-of-memory line ("zv6: メモリ又は...") the box is up when the program still runs
#   a moment later (it waits for OK): the screen is kept (with --shots DIR), the box answered
#   with Enter, and the end awaited. A program that ends at once after the line had no screen
#   for the box: "line only".
# - Another box the program waits on (a picture that could not be made says so and goes on)
#   leaves the program's trace and standard error as they stand: after 6 s of that, the box is
#   answered with Enter (the screen window given the keyboard first) and the run goes on; the
#   table counts these answers.
# - Status 127 with the loader's complaint: the system could not start the program at all.
# Usage: scripts/memory-limits.sh [--game DIR] [--display :N] [--from KB] [--to KB]
#                                 [--step KB] [--settle S] [--shots DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$root/build/game"
display=":41"
from=40000
to=110000
step=2000
settle=4
shots=""
while (($#)); do
    case "$1" in
        --game) game="$2"; shift ;;
        --display) display="$2"; shift ;;
        --from) from="$2"; shift ;;
        --to) to="$2"; shift ;;
        --step) step="$2"; shift ;;
        --settle) settle="$2"; shift ;;
        --shots) shots="$2"; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
[[ -x "$game/zv6" ]] || { echo "no $game/zv6: build first" >&2; exit 2; }
[[ -n "$shots" ]] && mkdir -p "$shots"

export DISPLAY="$display"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/xdg-memory-limits}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
work=$(mktemp -d)
ini="$game/ZV6WIN.INI"
saved=""
[[ -f "$ini" ]] && saved="$work/ini" && mv "$ini" "$saved"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
gamepid=""
finish() {
    [[ -n "$gamepid" ]] && kill -9 "$gamepid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    if [[ -n "$saved" ]]; then mv "$saved" "$ini"; else rm -f "$ini"; fi
    rm -rf "$work"
}
trap finish EXIT
for ((i = 0; i < 100; ++i)); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done

readonly kBoxText="メモリ又はハードディスクの領域が足りません"

# The screen as it stands, into $1.png (ImageMagick) or else $1.xwd.
shot() {
    [[ -z "$shots" ]] && return 0
    if command -v import >/dev/null && import -window root "$1.png" 2>/dev/null; then return 0; fi
    xwd -root -silent >"$1.xwd" 2>/dev/null || true
}

signal_name() { kill -l "$(($1 - 128))" 2>/dev/null || echo "?"; }

# One run under a limit of $1 KB; prints a row of the table.
run_once() {
    local kb=$1 trace="$work/trace" errors="$work/errors" box="-" end="" ran=0 status answered=0
    local seen="" stalled=$SECONDS now
    rm -f "$trace" "$errors" "$ini"
    (cd "$game" && ulimit -c 0 && ulimit -v "$kb" && ZV6_TRACE="$trace" exec ./zv6 >/dev/null 2>"$errors") &
    gamepid=$!
    local until=$((SECONDS + 120)) settled=""
    while kill -0 "$gamepid" 2>/dev/null && ((SECONDS < until)); do
        if grep -q "$kBoxText" "$errors" 2>/dev/null; then
            sleep 1.5
            if kill -0 "$gamepid" 2>/dev/null; then
                box="shown"
                shot "$shots/limit-$kb"
                xdotool search --name '^ZV6$' windowfocus 2>/dev/null || true
                xdotool key Return 2>/dev/null || true
                for ((i = 0; i < 50; ++i)); do kill -0 "$gamepid" 2>/dev/null || break; sleep 0.2; done
                if kill -0 "$gamepid" 2>/dev/null; then
                    box="shown, not answered"
                    kill -9 "$gamepid" 2>/dev/null || true
                fi
            else
                box="line only"
            fi
            break
        fi
        now="$({ cat "$trace" "$errors" 2>/dev/null || true; } | wc -c)"
        if [[ $now != "$seen" ]]; then
            seen=$now
            stalled=$SECONDS
        elif ((SECONDS - stalled >= 6 && answered < 30)) &&
             ! { grep -q ' lobby$' "$trace" && ! grep -q ' opening$' "$trace"; } 2>/dev/null; then
            # Not the opening, which waits for its key below.
            ((answered == 0)) && shot "$shots/limit-$kb-other-box"
            answered=$((answered + 1))
            xdotool search --name '^ZV6$' windowfocus 2>/dev/null || true
            xdotool key Return 2>/dev/null || true
            stalled=$SECONDS
        fi
        if grep -q ' clock$' "$trace" 2>/dev/null; then
            [[ -z "$settled" ]] && settled=$((SECONDS + settle))
            if ((SECONDS >= settled)); then
                ran=1
                shot "$shots/limit-$kb"
                kill -TERM "$gamepid" 2>/dev/null || true
                break
            fi
        elif grep -q ' lobby$' "$trace" 2>/dev/null && ! grep -q ' opening$' "$trace" 2>/dev/null; then
            # The opening waits for a key. Only while it runs: a key after it would answer the
            # game's box.
            xdotool key space 2>/dev/null || true
        fi
        sleep 0.2
    done
    if kill -0 "$gamepid" 2>/dev/null && ((ran == 0)) && [[ $box == - ]]; then
        kill -9 "$gamepid" 2>/dev/null || true
        end="hung (killed)"
    fi
    # Ended before the loop saw the line: no box waited for OK.
    [[ $box == - ]] && grep -q "$kBoxText" "$errors" 2>/dev/null && box="line only"
    status=0
    wait "$gamepid" 2>/dev/null || status=$?
    gamepid=""
    if [[ -z $end ]]; then
        if ((status > 128)); then
            end="signal $(signal_name "$status")"
        else
            end="status $status"
        fi
        ((ran)) && end="runs; SIGTERM: $end"
        ((status == 127)) && grep -q "error while loading shared libraries" "$errors" && end="does not start (127)"
    fi
    local last
    last=$({ grep -v '^[[:space:]]*$' "$errors" || true; } | tail -1 | cut -c1-150 | tr '|' '/')
    ((answered > 0)) && end="$end; $answered other boxes answered"
    printf '| %d | %s | %s | %s |\n' "$kb" "$end" "$box" "${last:--}"
}

echo "| limit KB | end | out-of-memory box | last line on standard error |"
echo "|---|---|---|---|"
for ((kb = from; kb <= to; kb += step)); do
    run_once "$kb"
done
