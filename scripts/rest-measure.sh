#!/usr/bin/env bash
# Measures the programs at rest under a virtual screen: processor use (share of one core) and
# resident memory.
# --what game (the default): the opening player at full strength, then the game at the title, in
#   a running single game and in that game paused by a modal dialog (the save dialog), with the
#   music off or on. Drives the real program with xdotool on a 1024x768 screen; the clicks follow
#   the default window layout.
# --what opening: the opening player alone (zv6open.ovl from the program directory), its logo
#   at full strength, redrawn every 40 ms, with the title music, after --warmup seconds (the logo
#   movie and the fade).
# --what savers: zvsaver /s and zvdemosaver /s full screen on a --size screen, each over
#   --seconds (a minute of its scenes is the measure) after --warmup seconds, with the default
#   settings (a settings folder of the script's own).
# --repeat N runs each measure of --what opening and savers N times.
# With --shots DIR (and ImageMagick's import) each measured state is also kept as a
# screenshot, to show that the clicks reached it.
# Usage: scripts/rest-measure.sh [--game DIR] [--display :N] [--what game|opening|savers]
#                                [--size WxH] [--music on|off] [--seconds S] [--warmup S]
#                                [--repeat N] [--shots DIR]
# Environment passed on to the programs: SDL_RENDER_DRIVER (e.g. software), SDL_AUDIODRIVER
# (dummy gives a sound device on a machine without one, so that the synthesiser runs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$root/build/game"
display=":29"
music=off
seconds=""
warmup=""
what=game
size=1024x768
repeat=1
shots=""
while (($#)); do
    case "$1" in
        --game) game="$2"; shift ;;
        --display) display="$2"; shift ;;
        --what) what="$2"; shift ;;
        --size) size="$2"; shift ;;
        --music) music="$2"; shift ;;
        --seconds) seconds="$2"; shift ;;
        --warmup) warmup="$2"; shift ;;
        --repeat) repeat="$2"; shift ;;
        --shots) shots="$2"; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
case "$what" in
    game) need=zv6; seconds=${seconds:-20} ;;
    opening) need=zv6open.ovl; seconds=${seconds:-20}; warmup=${warmup:-12} ;;
    savers) need=zvsaver; seconds=${seconds:-60}; warmup=${warmup:-5} ;;
    *) echo "unknown --what $what" >&2; exit 2 ;;
esac
[[ -x "$game/$need" ]] || { echo "no $game/$need: build first" >&2; exit 2; }
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "--size wants WxH" >&2; exit 2; }
[[ $what == game && $size != 1024x768 ]] && { echo "the game's clicks need 1024x768" >&2; exit 2; }

export DISPLAY="$display"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/xdg-rest-measure}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
ini="$game/ZV6WIN.INI"
saved=""
[[ -f "$ini" ]] && saved="$work/ini" && cp "$ini" "$saved"
Xvfb "$display" -screen 0 "${size}x24" >"$work/xvfb.log" 2>&1 &
xvfb=$!
gamepid=""
finish() {
    [[ -n "$gamepid" ]] && kill -9 "$gamepid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    if [[ -n "$saved" ]]; then cp "$saved" "$ini"; else rm -f "$ini"; fi
    rm -rf "$work"
}
trap finish EXIT
# A loaded machine may take a while to bring the server up.
for ((i = 0; i < 100; ++i)); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.2
done

# Sets BGM in [Environ] of the program's settings, keeping the rest.
bgm=$([[ $music == on ]] && echo 1 || echo 0)
if [[ -f "$ini" ]] && grep -q '^\[Environ\]' "$ini"; then
    sed -i '/^BGM=/d' "$ini"
    sed -i "s/^\[Environ\]\r\?$/&\nBGM=$bgm/" "$ini"
else
    printf '[Environ]\nBGM=%s\n' "$bgm" >>"$ini"
fi

# Processor time in nanoseconds of each thread of process $1 (the scheduler's own count, exact
# where the tick count of /proc/PID/stat only samples), a line "id name nanoseconds" each.
thread_times() {
    local t
    for t in /proc/"$1"/task/*; do
        [[ -r $t/schedstat ]] || continue
        printf '%s %s %s\n' "${t##*/}" "$(tr ' ' '_' <"$t/comm")" "$(cut -d' ' -f1 "$t/schedstat")"
    done
}

# Share of one core used by process $2 (the game by default) over the interval, its resident
# memory, and the threads that used any processor, threads of one name added up. The threads
# are read every second, so that one that ends meanwhile (a worker that has done its job)
# counts up to its last second.
measure() {
    local what=$1 pid=${2:-$gamepid} i start span
    : >"$work/times"
    start=$EPOCHREALTIME
    for ((i = 0; i <= seconds; ++i)); do
        ((i > 0)) && sleep 1
        thread_times "$pid" | sed "s/^/$i /" >>"$work/times"
    done
    span=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {print b - a}')
    # Per thread: the last count seen less the first (0 for a thread started meanwhile).
    awk '{ if (!($2 in last)) first[$2] = $1 == 0 ? $4 : 0; last[$2] = $4; name[$2] = $3 }
         END { for (t in last) print name[t], last[t] - first[t] }' "$work/times" |
        awk '{a[$1] += $2} END {for (k in a) print k, a[k]}' | sort >"$work/used"
    printf '%-28s cpu %6s%%  rss %4d MB  (anon %d MB, files %d MB)\n' "$what" \
        "$(awk -v s="$span" '{d += $2} END {printf "%.2f", d / 1e7 / s}' "$work/used")" \
        $(($(awk '/^VmRSS/{print $2}' "/proc/$pid/status") / 1024)) \
        $(($(awk '/^RssAnon/{print $2}' "/proc/$pid/status") / 1024)) \
        $(($(awk '/^RssFile/{print $2}' "/proc/$pid/status") / 1024))
    awk -v s="$span" '$2 > 1e5 {printf "    thread %-16s %6.2f%%\n", $1, $2 / 1e7 / s}' "$work/used"
    if [[ -n $shots ]] && command -v import >/dev/null; then
        import -window root "$shots/$(tr ' ,/' '___' <<<"$what").png"
    fi
}
click() {
    xdotool mousemove "$1" "$2" click 1
    sleep "${3:-1}"
}

[[ -n $shots ]] && mkdir -p "$shots"

# Runs program $1 (from the program directory, with the arguments after it) $repeat times and
# measures it after the warm-up; "$label" names the measure.
measure_alone() {
    local run try
    for ((run = 1; run <= repeat; ++run)); do
        # A busy virtual screen now and then refuses a program that starts right after the
        # last one was killed: it is started again.
        for ((try = 1; try <= 3; ++try)); do
            (cd "$game" && XDG_CONFIG_HOME="$work/config" exec "./$1" "${@:2}" >"$work/alone.log" 2>&1) &
            gamepid=$!
            sleep "$warmup"
            kill -0 "$gamepid" 2>/dev/null || ! grep -q 'cannot open the screen' "$work/alone.log" && break
            sleep 2
        done
        if kill -0 "$gamepid" 2>/dev/null; then
            measure "$label, run $run"
        else
            echo "$label: $1 ended early:" && cat "$work/alone.log"
        fi
        kill -9 "$gamepid" 2>/dev/null || true
        wait "$gamepid" 2>/dev/null || true
        gamepid=""
    done
}
if [[ $what == savers ]]; then
    echo "screen $size, renderer ${SDL_RENDER_DRIVER:-default}, $seconds s after $warmup s"
    for saver in zvsaver zvdemosaver; do
        label="$saver /s" measure_alone "$saver" /s
    done
    exit 0
fi
if [[ $what == opening ]]; then
    echo "screen $size, renderer ${SDL_RENDER_DRIVER:-default}, audio ${SDL_AUDIODRIVER:-default}, $seconds s after $warmup s"
    label="opening, full strength" measure_alone zv6open.ovl
    exit 0
fi

(cd "$game" && exec ./zv6 >"$work/zv6.log" 2>&1) &
gamepid=$!
echo "music $music, renderer ${SDL_RENDER_DRIVER:-default}, audio ${SDL_AUDIODRIVER:-default}"
# The opening's logo movie lasts a few seconds; then its logo is redrawn at full strength, with
# the title music (the opening plays it whatever the game's setting).
sleep 12
opening=$(pgrep -n -P "$gamepid" -f 'zv6open.ovl' || true)  # the game's own, not another's
if [[ -n $opening ]]; then
    measure "opening, full strength" "$opening"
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
