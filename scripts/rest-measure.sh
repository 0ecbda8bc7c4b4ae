#!/usr/bin/env bash
# Measures the game at rest under a virtual screen: processor use (share of one core) and resident
# memory of the opening player's still picture, then of the game at the title, in a running single
# game and in that game paused by a modal dialog (the save dialog), with the music off or on.
# Drives the real program with xdotool on a 1024x768 screen; the clicks follow the default window
# layout. With --shots DIR (and ImageMagick's import) each measured state is also kept as a
# screenshot, to show that the clicks reached it.
# Usage: scripts/rest-measure.sh [--game DIR] [--display :N] [--music on|off] [--seconds S]
#                                [--shots DIR]
# Environment passed on to the game: SDL_RENDER_DRIVER (e.g. software), SDL_AUDIODRIVER (dummy
# gives a sound device on a machine without one, so that the synthesiser runs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$root/build/game"
display=":29"
music=off
seconds=20
shots=""
while (($#)); do
    case "$1" in
        --game) game="$2"; shift ;;
        --display) display="$2"; shift ;;
        --music) music="$2"; shift ;;
        --seconds) seconds="$2"; shift ;;
        --shots) shots="$2"; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
[[ -x "$game/zv6" ]] || { echo "no $game/zv6: build first" >&2; exit 2; }

export DISPLAY="$display"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/xdg-rest-measure}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
ini="$game/ZV6WIN.INI"
saved=""
[[ -f "$ini" ]] && saved="$work/ini" && cp "$ini" "$saved"
Xvfb "$display" -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
gamepid=""
finish() {
    [[ -n "$gamepid" ]] && kill -9 "$gamepid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    if [[ -n "$saved" ]]; then cp "$saved" "$ini"; else rm -f "$ini"; fi
    rm -rf "$work"
}
trap finish EXIT
sleep 1

# Sets BGM in [Environ] of the program's settings, keeping the rest.
bgm=$([[ $music == on ]] && echo 1 || echo 0)
if [[ -f "$ini" ]] && grep -q '^\[Environ\]' "$ini"; then
    sed -i '/^BGM=/d' "$ini"
    sed -i "s/^\[Environ\]\r\?$/&\nBGM=$bgm/" "$ini"
else
    printf '[Environ]\nBGM=%s\n' "$bgm" >>"$ini"
fi

# Processor time in nanoseconds of each thread of process $1 (the scheduler's own count, exact
# where the tick count of /proc/PID/stat only samples), a line "name nanoseconds" each; threads
# of one name are added up.
thread_times() {
    local t
    for t in /proc/"$1"/task/*; do
        [[ -r $t/schedstat ]] || continue
        printf '%s %s\n' "$(tr ' ' '_' <"$t/comm")" "$(cut -d' ' -f1 "$t/schedstat")"
    done | awk '{a[$1] += $2} END {for (k in a) print k, a[k]}' | sort
}

# Share of one core used by process $2 (the game by default) over the interval, its resident
# memory, and the threads that used any processor (a thread that ended meanwhile is not
# counted).
measure() {
    local what=$1 pid=${2:-$gamepid} before after
    before=$(thread_times "$pid")
    sleep "$seconds"
    after=$(thread_times "$pid")
    printf '%-28s cpu %6s%%  rss %4d MB  (anon %d MB, files %d MB)\n' "$what" \
        "$(join <(echo "$before") <(echo "$after") |
            awk -v s="$seconds" '{d += $3 - $2} END {printf "%.2f", d / 1e7 / s}')" \
        $(($(awk '/^VmRSS/{print $2}' "/proc/$pid/status") / 1024)) \
        $(($(awk '/^RssAnon/{print $2}' "/proc/$pid/status") / 1024)) \
        $(($(awk '/^RssFile/{print $2}' "/proc/$pid/status") / 1024))
    join -a 2 -e 0 -o 0,1.2,2.2 <(echo "$before") <(echo "$after") |
        awk -v s="$seconds" '$3 - $2 > 1e5 {printf "    thread %-16s %6.2f%%\n", $1, ($3 - $2) / 1e7 / s}'
    if [[ -n $shots ]] && command -v import >/dev/null; then
        import -window root "$shots/$(tr ' ,' '__' <<<"$what").png"
    fi
}
click() {
    xdotool mousemove "$1" "$2" click 1
    sleep "${3:-1}"
}

[[ -n $shots ]] && mkdir -p "$shots"
(cd "$game" && exec ./zv6 >"$work/zv6.log" 2>&1) &
gamepid=$!
echo "music $music, renderer ${SDL_RENDER_DRIVER:-default}, audio ${SDL_AUDIODRIVER:-default}"
# The opening's logo movie lasts a few seconds; then its last picture stays, with the title music
# (the opening plays it whatever the game's setting).
sleep 12
opening=$(pgrep -n -f 'zv6open.ovl' || true)
if [[ -n $opening ]]; then
    measure "opening, still picture" "$opening"
else
    echo "the opening player is not running: not measured"
fi
xdotool key space  # ends the opening
sleep 4
measure "title"
click 385 423 3   # single play
click 260 297     # the fourth map
click 762 584 3   # next
click 320 250     # the first corps
click 762 584 3   # next
click 448 242     # country 1 ...
click 415 262     # ... led by the user
click 762 584 6   # decided: deployment
click 787 538 3   # automatic deployment
click 787 579 8   # start the game
measure "game running"
click 27 28       # file menu
click 90 150 3    # save as: a modal dialog
measure "game, modal dialog"
xdotool key Escape
sleep 1
kill -9 "$gamepid" 2>/dev/null || true
wait "$gamepid" 2>/dev/null || true
gamepid=""
