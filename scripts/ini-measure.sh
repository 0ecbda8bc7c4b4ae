#!/usr/bin/env bash
# Measures how long the real program takes to start with a huge settings file (ZV6WIN.INI), and
# how often it reads the file: build/game/zv6 on a virtual screen, the opening skipped with a
# key as soon as it runs, the start-up steps taken from the trace that ZV6_TRACE names. The time
# reported leaves out the opening, which waits for the key.
# The file is made in one of three shapes, each of about --mb megabytes, with the player's own
# settings in it ([Environ] with BGM=0 and the window placements of [Windows]) and its times set
# an hour back, as a file kept from earlier games is:
#   junk     lines of a section the game never reads, the real sections at the end
#   section  a [Windows] section of distinct keys, the game's own at its end
#   value    one value as long as the file
#   line     one line without a line break and nothing else (none of the player's settings)
# With --end it measures the end instead: the program started once, the map editor opened
# (ファイル → 新規作成), then SIGTERM; the seconds from the signal to the end of the process, its
# peak memory, and the settings the end wrote.
# The program directory's own settings file is put back afterwards.
# Usage: scripts/ini-measure.sh [--game DIR] [--display :N] [--mb N]
#                               [--shape junk|section|value|line] [--runs N] [--end]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$root/build/game"
display=":61"
mb=44.6
shape=junk
runs=3
end=0
while (($#)); do
    case "$1" in
        --game) game="$2"; shift ;;
        --display) display="$2"; shift ;;
        --mb) mb="$2"; shift ;;
        --shape) shape="$2"; shift ;;
        --runs) runs="$2"; shift ;;
        --end) end=1 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
for tool in Xvfb xdotool strace python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done
[[ -x "$game/zv6" ]] || { echo "no $game/zv6: build first" >&2; exit 2; }

export DISPLAY="$display"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/xdg-ini-measure}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
ini="$game/ZV6WIN.INI"
saved=""
[[ -f "$ini" ]] && saved="$work/ini" && cp -p "$ini" "$saved"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
gamepid=""
finish() {
    [[ -n "$gamepid" ]] && kill -9 "$gamepid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    if [[ -n "$saved" ]]; then cp -p "$saved" "$ini"; else rm -f "$ini"; fi
    rm -rf "$work"
}
trap finish EXIT
for ((i = 0; i < 50; ++i)); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done

python3 - "$ini" "$mb" "$shape" <<'EOF'
import sys
path, mb, shape = sys.argv[1], float(sys.argv[2]), sys.argv[3]
size = int(mb * 1024 * 1024)
own_env = "[Environ]\r\nBGM=0\r\nGameSpeed=5\r\n"
own_win = "FrameWnd=0,0,0,1024,768,1\r\nNewsWnd=0,10,10,300,200,1\r\n"
with open(path, "w", newline="") as f:
    if shape == "junk":
        f.write("[Junk]\r\n")
        line, n = "", 0
        while f.tell() < size:
            f.write("key%08d=%s\r\n" % (n, "x" * 40))
            n += 1
        f.write(own_env + "[Windows]\r\n" + own_win)
    elif shape == "section":
        f.write(own_env + "[Windows]\r\n")
        n = 0
        while f.tell() < size:
            f.write("Wnd%08d=0,1,2,3,4,1\r\n" % n)
            n += 1
        f.write(own_win)
    elif shape == "value":
        f.write("[Junk]\r\nlong=" + "v" * size + "\r\n" + own_env + "[Windows]\r\n" + own_win)
    elif shape == "line":
        chunk = "x" * (1 << 20)
        while f.tell() + len(chunk) <= size:
            f.write(chunk)
        f.write("x" * (size - f.tell()))
    else:
        sys.exit("unknown shape " + shape)
EOF
touch -d '-1 hour' "$ini"
echo "settings file: $(du -m "$ini" | cut -f1) MB, shape $shape"
sleep 1

# One start: seconds from the process start to the parked clock, without the opening. With
# "count", under strace, the number of times the settings file is opened on the way.
start_once() {
    local trace="$work/trace" calls="$work/strace"
    rm -f "$trace" "$calls"
    if [[ ${1:-} == count ]]; then
        (cd "$game" && ZV6_TRACE="$trace" SDL_AUDIODRIVER=dummy exec strace -f -qq --seccomp-bpf \
            -e trace=openat,open -o "$calls" ./zv6 >"$work/zv6.log" 2>&1) &
    else
        (cd "$game" && ZV6_TRACE="$trace" SDL_AUDIODRIVER=dummy exec ./zv6 >"$work/zv6.log" 2>&1) &
    fi
    gamepid=$!
    local until=$((SECONDS + 120))
    # The opening waits for a key: give it one as soon as it runs.
    while ((SECONDS < until)) && ! grep -q ' lobby$' "$trace" 2>/dev/null; do sleep 0.05; done
    while ((SECONDS < until)) && ! grep -q ' clock$' "$trace" 2>/dev/null; do
        xdotool key space 2>/dev/null || true
        sleep 0.2
    done
    grep -q ' clock$' "$trace" || { echo "the program did not start within 120 s" >&2; cat "$work/zv6.log" >&2; exit 1; }
    local zv6=$gamepid
    [[ ${1:-} == count ]] && zv6=$(awk 'NR == 1 {print $1}' "$calls")
    awk '
        { t[$2] = $1 }
        END {
            opening = ("opening" in t) ? t["opening"] - t["lobby"] : 0
            printf "start-up %.2f s without the opening (screen %.2f, tables %.2f, frame %.2f, sound to shown %.2f)",
                   t["clock"] - opening, t["screen"], t["tables"], t["frame"], t["shown"] - t["sound"]
        }' "$trace"
    if [[ ${1:-} == count ]]; then
        printf "; settings file opened %d times\n" "$(grep -c 'ZV6WIN.INI' "$calls" || true)"
    else
        printf "\n"
    fi
    kill "$zv6" 2>/dev/null || true
    wait "$gamepid" 2>/dev/null || true
    gamepid=""
    # The program rewrote the file on its way out: set its times back again.
    touch -d '-1 hour' "$ini"
}
# The end: the editor opened, then SIGTERM, timed to the process's end.
end_once() {
    local trace="$work/trace"
    rm -f "$trace"
    (cd "$game" && ZV6_TRACE="$trace" SDL_AUDIODRIVER=dummy exec /usr/bin/time -f "%M" -o "$work/peak" \
        ./zv6 >"$work/zv6.log" 2>&1) &
    gamepid=$!
    local until=$((SECONDS + 120))
    while ((SECONDS < until)) && ! grep -q ' lobby$' "$trace" 2>/dev/null; do sleep 0.05; done
    while ((SECONDS < until)) && ! grep -q ' clock$' "$trace" 2>/dev/null; do
        xdotool key space 2>/dev/null || true
        sleep 0.2
    done
    grep -q ' clock$' "$trace" || { echo "the program did not start within 120 s" >&2; exit 1; }
    xdotool key alt+f && sleep 0.5 && xdotool key n && sleep 3
    local zv6
    zv6=$(pgrep -P "$gamepid" -x zv6)
    local from=$EPOCHREALTIME
    kill -TERM "$zv6"
    wait "$gamepid" 2>/dev/null || true
    gamepid=""
    printf "SIGTERM to the end %.2f s, peak memory %d MB; settings written at the end:\n" \
        "$(echo "$EPOCHREALTIME - $from" | bc)" "$(($(cat "$work/peak") / 1024))"
    tail -c 400 "$ini" | tr -d '\r' | grep -a -E '^(\[|[A-Za-z]+=)' || true
}
if ((end)); then
    end_once
    exit 0
fi
for ((i = 1; i <= runs; ++i)); do start_once; done
start_once count
