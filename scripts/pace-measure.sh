#!/usr/bin/env bash
# Measures the pace of a single game in the real program: how long each game minute takes at the
# speed set (5, the fastest, by default: 0.4 s a minute), with the fight display on or off, from
# the first minute to the game's end (or --minutes). Then, with --close, how long the program
# takes to end after the window's close box (and Yes) in the running game; with --term, after
# SIGTERM, for comparison.
# Drives build/game/zv6 on a virtual screen with xdotool, through the title and the set-up pages
# as a player does (the first map, the first corps, blue led by the player, automatic
# deployment); the program writes every step and game minute to the trace file that ZV6_TRACE
# names, which this script reads.
# Usage: scripts/pace-measure.sh [--game DIR] [--display :N] [--size WxH] [--wm none|openbox]
#                                [--fight on|off] [--speed S] [--minutes N] [--close | --term]
#                                [--shots DIR] [--keep-trace FILE]
#        scripts/pace-measure.sh --analyse TRACE [--speed S]   (the figures of a kept trace)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$root/build/game"
display=":29"
size=1024x768
wm=none
fight=off
speed=5
minutes=0
close=0
shots=""
keep=""
analyse=""
while (($#)); do
    case "$1" in
        --game) game="$2"; shift ;;
        --display) display="$2"; shift ;;
        --size) size="$2"; shift ;;
        --wm) wm="$2"; shift ;;
        --fight) fight="$2"; shift ;;
        --speed) speed="$2"; shift ;;
        --minutes) minutes="$2"; shift ;;
        --close) close=1 ;;
        --term) close=2 ;;
        --shots) shots="$2"; shift ;;
        --keep-trace) keep="$2"; shift ;;
        --analyse) analyse="$2"; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
# Each minute's length in trace $1, as the player sees it (from one step's end, when the clock
# shows the minute, to the next one's) and as the clock thread beats (from one step's start to
# the next one's), with the time each step took, its messages to the windows included.
analyse() {
    pace=$(awk -v s="$speed" 'BEGIN {print (52 - 10 * s) * 0.2}')
    grep ' minute ' "$1" | awk -v pace="$pace" '
    function stats(what, a, n,    i, j, v, x, sum, off, p95) {
        for (i = 1; i <= n; ++i) { v[i] = a[i]; sum += a[i]; if (a[i] < pace * 0.9 || a[i] > pace * 1.1) ++off }
        for (i = 1; i <= n; ++i)
            for (j = i + 1; j <= n; ++j)
                if (v[j] < v[i]) { x = v[i]; v[i] = v[j]; v[j] = x }
        p95 = int(n * 0.95 + 0.5)
        if (p95 < 1) p95 = 1
        printf "%s: mean %.3f, median %.3f, p95 %.3f, min %.3f, max %.3f; within 10%% of the pace: %d of %d (%.1f%%)\n",
               what, sum / n, v[int((n + 1) / 2)], v[p95], v[1], v[n], n - off, n, 100 * (n - off) / n
    }
    { t[NR] = $1; name[NR] = $3 " " $4; took[NR] = $5 == "step" ? $6 : 0 }
    END {
        n = NR - 1
        if (n < 1) { print "no minutes measured"; exit 1 }
        for (i = 1; i <= n; ++i) {
            shown[i] = t[i + 1] - t[i]
            beat[i] = (t[i + 1] - took[i + 1]) - (t[i] - took[i])
            step[i] = took[i + 1]
            if (step[i] > longest) longest = step[i]
        }
        printf "minutes %d (game clock %s to %s), wall %.1f s, set pace %.3f s a minute\n", n, name[1], name[n + 1],
               t[n + 1] - t[1], pace
        stats("as shown", shown, n)
        stats("by the beat", beat, n)
        printf "the steps took: longest %.3f s\n", longest
        for (i = 1; i <= n; ++i) {
            if (shown[i] >= pace * 0.9 && shown[i] <= pace * 1.1) continue
            if (++listed <= 10) printf "  off: %s -> %s took %.3f s (step %.3f s)\n", name[i], name[i + 1], shown[i], step[i]
        }
        if (listed > 10) printf "  ... and %d more\n", listed - 10
    }'
}

if [[ -n $analyse ]]; then
    analyse "$analyse"
    exit 0
fi
tools=(Xvfb xdotool)
[[ $wm == openbox ]] && tools+=(openbox)
[[ -n $shots ]] && tools+=(import)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install ${tool,,})" >&2; exit 2; }
done
[[ -x "$game/zv6" ]] || { echo "no $game/zv6: build first" >&2; exit 2; }
width=${size%x*}
height=${size#*x}

export DISPLAY="$display"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/xdg-pace-measure}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
trace="$work/trace"
ini="$game/ZV6WIN.INI"
saved=""
[[ -f "$ini" ]] && saved="$work/ini" && cp "$ini" "$saved"
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
wmpid=""
gamepid=""
finish() {
    [[ -n "$gamepid" ]] && kill -9 "$gamepid" 2>/dev/null || true
    [[ -n "$wmpid" ]] && kill "$wmpid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    if [[ -n "$saved" ]]; then cp "$saved" "$ini"; else rm -f "$ini"; fi
    [[ -n $keep && -f $trace ]] && cp "$trace" "$keep"
    rm -rf "$work"
}
trap finish EXIT
sleep 1
if [[ $wm == openbox ]]; then
    openbox >"$work/openbox.log" 2>&1 &
    wmpid=$!
    sleep 1
fi

# The settings a player would have made: the speed, both fight displays, no music.
setting() {
    if [[ -f "$ini" ]] && grep -q '^\[Environ\]' "$ini"; then
        sed -i "/^$1=/d" "$ini"
        sed -i "s/^\[Environ\]\r\?$/&\n$1=$2/" "$ini"
    else
        printf '[Environ]\n%s=%s\n' "$1" "$2" >>"$ini"
    fi
}
on=$([[ $fight == on ]] && echo 1 || echo 0)
setting GameSpeed "$speed"
setting FightMine "$on"
setting FightOther "$on"
setting BGM 0

now() { date +%s.%N; }
seen() { grep -c "$1" "$trace" 2>/dev/null || true; }
# Waits up to $2 seconds for a trace line matching $1.
await() {
    local until=$((SECONDS + $2))
    while ((SECONDS < until)); do
        [[ $(seen "$1") -gt 0 ]] && return 0
        sleep 0.1
    done
    echo "no \"$1\" in the trace within $2 s" >&2
    return 1
}
shot() {
    [[ -n $shots ]] && import -window root "$shots/$1.png"
    return 0
}
# The title and the set-up pages stand in the middle of the frame's client area, below the
# menu bar; positions below are those on a 1024 x 768 screen.
ox=$(((width - 1024) / 2))
oy=$(((height - 768) / 2))
click() {
    xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
    sleep "${3:-1}"
}
# The deployment dialog stands a little lower on a larger screen.
deploy() {
    local dy=0
    ((height > 768)) && dy=8
    click "$1" $(($2 + dy)) "${3:-1}"
}

[[ -n $shots ]] && mkdir -p "$shots"
(cd "$game" && ZV6_TRACE="$trace" SDL_AUDIODRIVER=dummy exec ./zv6 >"$work/zv6.log" 2>&1) &
gamepid=$!
echo "screen $size, window manager $wm, speed $speed, fight display $fight"
# The opening plays until a key.
sleep 8
xdotool key space
await '^[0-9.]* clock$' 30
sleep 3
shot title
click 385 423 3   # single play
click 260 252     # the first map
click 762 584 3   # next
click 320 250     # the first corps
click 762 584 3   # next
click 448 242     # blue ...
click 415 262     # ... led by the player
click 762 584 6   # decided: deployment
deploy 787 538 3  # automatic deployment
shot deployment
deploy 787 579 1  # start the game
await ' minute ' 30
shot game
xdotool mousemove $((width - 5)) $((height - 5))  # out of the way

# Until the game ends (no minute for 20 s: the result is shown) or the minutes asked for.
last=0
quiet=$SECONDS
while :; do
    n=$(seen ' minute ')
    if ((n != last)); then
        last=$n
        quiet=$SECONDS
    fi
    ((minutes > 0 && n >= minutes)) && break
    ((SECONDS - quiet > 20)) && break
    kill -0 "$gamepid" 2>/dev/null || break
    sleep 1
done
shot end

analyse "$trace"

if ((close)); then
    kill -0 "$gamepid" 2>/dev/null || { echo "the game already ended"; exit 0; }
    if ((close == 1)); then
        # The close box: the window manager's, or without one the frame's own in its caption.
        if [[ $wm == openbox ]]; then
            xdotool mousemove $((width - 12)) 10 click 1
        else
            xdotool mousemove $((width - 12)) 8 click 1
        fi
        sleep 1
        shot close-asked
        start=$(now)
        xdotool key Return # Yes
    else
        start=$(now)
        kill -TERM "$gamepid"
    fi
    # The message loop's end (the game and its windows gone) and the process's.
    loop=""
    while :; do
        [[ -z $loop && $(seen '^[0-9.]* loop ended$') -gt 0 ]] && loop=$(now)
        state=$(awk '{print $3}' "/proc/$gamepid/stat" 2>/dev/null || echo gone)
        [[ $state == Z || $state == gone ]] && break
        sleep 0.005
    done
    end=$(now)
    wait "$gamepid" 2>/dev/null || true
    gamepid=""
    what=$( ((close == 1)) && echo Yes || echo SIGTERM)
    awk -v a="$start" -v l="${loop:-0}" -v b="$end" -v w="$what" 'BEGIN {
        if (l > 0) printf "ended: the message loop %.2f s after %s, ", l - a, w
        printf "the program %.2f s after %s\n", b - a, w }'
    grep -A20 ' loop ended$' "$trace" | awk 'NR == 1 {t0 = $1} {printf "  %+.3f %s\n", $1 - t0, $2 " " $3}'
fi
