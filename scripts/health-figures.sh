#!/usr/bin/env bash
# The window-code health figures of docs/architecture.md ("Windows and their context"), per
# module (the folder of each source file, tests left out, platform/ and fuzz/ left out):
#   globals   mutable variables at namespace scope (not const, not constexpr)
#   statics   mutable static variables inside functions
#   handoff   window classes still on the untyped hand-off (WindowObjectProc / DialogObjectProc)
#   typed     window and dialog classes on the typed bases (ui::WindowBase / ui::DialogBase)
#   casts     casts that pack or unpack message parameters (wParam, lParam, the result)
# Usage: scripts/health-figures.sh [--list] [REVISION]   (default: the work tree; e.g. `main` for
# the figures before a change). --list also names each global and static (file:line). Needs
# universal-ctags (scripts/packages.txt) and python3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v ctags >/dev/null || { echo "needs universal-ctags (apt-get install universal-ctags)" >&2; exit 2; }
list=0
if [[ ${1:-} == --list ]]; then
    list=1
    shift
fi
tree="$root"
if (($#)); then
    tree="$(mktemp -d)"
    trap 'rm -rf "$tree"' EXIT
    git -C "$root" archive "$1" | tar -x -C "$tree"
fi
cd "$tree"
find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | grep -v '/tests/' | grep -Ev '^(platform|fuzz|build[^/]*)/' |
    grep -v '/fuzz/' | sort >"$tree/.health-files" || true
ctags -x --language-force=C++ --c++-kinds=vl --extras=-q -L "$tree/.health-files" >"$tree/.health-tags" 2>/dev/null
python3 - "$tree" "$list" <<'EOF'
import collections, re, sys
tree = sys.argv[1]
listing = sys.argv[2] == "1"

files = open(f"{tree}/.health-files").read().split()
figures = collections.defaultdict(collections.Counter)
def module(path):
    return path.rsplit("/", 1)[0] if "/" in path else "."
sources = {}
def declaration(path, number, text):
    # A declaration of several names over several lines (`constexpr int a = 1,\n b = 2;`):
    # ctags shows the line of the name, the qualifiers stand on the first.
    if path not in sources:
        sources[path] = open(f"{tree}/{path}", encoding="utf-8", errors="replace").read().split("\n")
    lines = sources[path]
    n = int(number) - 1
    while n > 0 and lines[n - 1].rstrip().endswith(","):
        n -= 1
        text = lines[n].strip() + " " + text
    return text
for line in open(f"{tree}/.health-tags", encoding="utf-8", errors="replace"):
    m = re.match(r"(\S+)\s+(\S+)\s+(\d+)\s+(\S+)\s(.*)", line.rstrip("\n"))
    if not m:
        continue
    name, kind, number, path, text = m.groups()
    text = text.strip()
    if kind == "variable":
        text = declaration(path, number, text)
        if re.search(r"\bconstexpr\b", text) or re.match(r"(static\s+|inline\s+|extern\s+)*const\b", text):
            continue
        if re.search(r"\bconst\s+" + re.escape(name) + r"\b", text):  # T* const name
            continue
        figures[module(path)]["globals"] += 1
        if listing:
            print(f"global  {path}:{number}  {text}")
    elif kind == "local":
        if not re.match(r"(thread_local\s+)?static\b", text):
            continue
        if re.search(r"\bconstexpr\b", text) or re.match(r"static\s+(inline\s+)?const\b", text):
            continue
        figures[module(path)]["statics"] += 1
        if listing:
            print(f"static  {path}:{number}  {text}")
param = r"(?:w|l|wp|lp|wParam|lParam)"
casts = [
    r"(?:reinterpret|static)_cast<[^<>;]*>\(\s*" + param + r"\s*\)",  # unpacking a parameter
    r"(?:reinterpret|static)_cast<(?:ui::)?(?:WParam|LParam|LResult)>",  # packing one
    r"\b(?:ui::)?(?:WParam|LParam|LResult)\(",  # the same as a functional cast
    r"\b(?:int|unsigned|short|long|std::u?int(?:8|16|32|64)_t|std::uintptr_t|std::intptr_t)\(\s*" + param + r"\s*\)",
]
cast = re.compile("|".join(casts))
for path in files:
    text = open(f"{tree}/{path}", encoding="utf-8", errors="replace").read()
    mod = module(path)
    figures[mod]["handoff"] += len(re.findall(r"\b(?:WindowObjectProc|DialogObjectProc)<", text))
    figures[mod]["typed"] += len(re.findall(r"public\s+(?:ui::)?(?:WindowBase|DialogBase)<", text))
    figures[mod]["casts"] += len(cast.findall(text))
columns = ["globals", "statics", "handoff", "typed", "casts"]
print(f"{'module':<16}" + "".join(f"{c:>9}" for c in columns))
total = collections.Counter()
for mod in sorted(figures):
    row = figures[mod]
    if not any(row[c] for c in columns):
        continue
    total.update(row)
    print(f"{mod:<16}" + "".join(f"{row[c]:>9}" for c in columns))
print(f"{'all':<16}" + "".join(f"{total[c]:>9}" for c in columns))
EOF
rm -f "$tree/.health-files" "$tree/.health-tags"
