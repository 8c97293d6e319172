#!/usr/bin/env bash
# Starts the real program on a given book under Xvfb with a window manager and saves a PNG of its window.
#
# Usage: tools/screenshot.sh [options] BOOK.QVL OUTPUT.png
#
#   --program PATH   the program to start (default: build/src/quarvel, built when missing)
#   --ini FILE       a settings file to start from (default: none, as at a first start)
#   --size WxH       the window's size (default 860x560)
#   --tray           run a system tray beside the window manager
#   --key KEYS       keys sent to the program's window (xdotool key syntax, e.g. "alt+f Down Return")
#   --type TEXT      text typed into the program's window
#   --click X,Y      a left click at X,Y inside the program's window
#   --wait MS        a pause (default between steps: 300 ms)
#   --shot-window NAME  take the picture of the window titled NAME (default: the main window, "Quarvel")
#   --screen         take the whole screen instead of one window
#   --keep           leave the session running and print how to reach it (stop it with Ctrl+C)
#
# --key, --type, --click and --wait run in the order given, after the window is up. The program gets
# a home, a runtime folder and a display of its own, so it never meets another running copy; the book
# is copied, never written.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/src/quarvel"
ini=""
size="860x560"
tray=0
screen=0
keep=0
shot_name="Quarvel"
steps=()

while [ $# -gt 0 ]; do
    case "$1" in
    --program) program="$2"; shift 2 ;;
    --ini) ini="$2"; shift 2 ;;
    --size) size="$2"; shift 2 ;;
    --tray) tray=1; shift ;;
    --key | --type | --click | --wait) steps+=("${1#--}" "$2"); shift 2 ;;
    --shot-window) shot_name="$2"; shift 2 ;;
    --screen) screen=1; shift ;;
    --keep) keep=1; shift ;;
    -h | --help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
    esac
done
[ $# -eq 2 ] || { sed -n '2,20p' "$0" >&2; exit 2; }
book="$(realpath "$1")"
output="$(realpath -m "$2")"
[ -f "$book" ] || { echo "no book at $1" >&2; exit 2; }

# The X server, a window manager, a tray when asked, and the tools that drive and photograph them.
packages=(xvfb openbox x11-apps xdotool imagemagick)
[ "$tray" -eq 1 ] && packages+=(trayer)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ! -x "$program" ]; then
    bash "$root/tools/deps.sh"
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$root/build" --parallel 4 --target quarvel
fi

session="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$session"
}
trap cleanup EXIT

export HOME="$session/home"
export XDG_RUNTIME_DIR="$session/run"
unset XDG_DATA_HOME XDG_CONFIG_HOME SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME/.local/share/Halvory/Quarvel" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
work="$HOME/.local/share/Halvory/Quarvel"
cp "$book" "$work/Record.QVL"
[ -n "$ini" ] && cp "$ini" "$work/Quarvel.ini"
width="${size%x*}"
height="${size#*x}"
printf '[FORM]\r\nLEFT=40\r\nTOP=40\r\nWIDTH=%s\r\nHEIGHT=%s\r\n' "$width" "$height" >>"$work/Quarvel.ini"

# A display of its own: the server names a free one.
exec 3>"$session/display"
Xvfb -displayfd 3 -screen 0 "$((width + 120))x$((height + 120))x24" -nolisten tcp >"$session/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$session/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$session/display")"

openbox --sm-disable >"$session/openbox.log" 2>&1 &
pids+=($!)
if [ "$tray" -eq 1 ]; then
    trayer --edge bottom --align right --widthtype pixel --width 96 --height 24 --transparent false \
        >"$session/trayer.log" 2>&1 &
    pids+=($!)
fi
sleep 0.5

QT_QPA_PLATFORM=xcb "$program" >"$session/quarvel.log" 2>&1 &
pids+=($!)

window_of() {
    xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1
}
main="$(timeout 20 bash -c "$(declare -f window_of); window_of Quarvel")" || {
    echo "the window did not come up; the program said:" >&2
    cat "$session/quarvel.log" >&2
    exit 1
}
sleep 0.5

i=0
while [ $i -lt ${#steps[@]} ]; do
    kind="${steps[$i]}"
    value="${steps[$((i + 1))]}"
    case "$kind" in
    key) xdotool key --clearmodifiers $value ;;
    type) xdotool type --delay 20 "$value" ;;
    click)
        # Moved first: a press that comes with the move can miss a small target.
        xdotool mousemove --window "$main" "${value%,*}" "${value#*,}"
        sleep 0.2
        xdotool click 1 ;;
    wait) sleep "$(awk "BEGIN { print $value / 1000 }")" ;;
    esac
    [ "$kind" = wait ] || sleep 0.3
    i=$((i + 2))
done
sleep 0.3

if [ "$keep" -eq 1 ]; then
    echo "DISPLAY=$DISPLAY HOME=$HOME  (the main window is $main); Ctrl+C ends the session"
    wait "${pids[-1]}" || true
    exit 0
fi

mkdir -p "$(dirname "$output")"
if [ "$screen" -eq 1 ]; then
    xwd -root -silent | convert xwd:- "png:$output"
else
    if [ "$shot_name" != "Quarvel" ]; then
        # Another window is taken alone: on Xvfb a dialog's contents reach only the window itself,
        # not a picture of the screen.
        shot="$(timeout 10 bash -c "$(declare -f window_of); window_of '$shot_name'")"
        xwd -id "$shot" -silent | convert xwd:- "png:$output"
        echo "$output"
        exit 0
    fi
    # The main window with the frame the window manager drew around it, title bar included.
    info="$(xwininfo -id "$main")"
    x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
    y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
    w="$(sed -n 's/^ *Width: *//p' <<<"$info")"
    h="$(sed -n 's/^ *Height: *//p' <<<"$info")"
    extents="$(xprop -id "$main" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')"
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    crop="$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))"
    xwd -root -silent | convert xwd:- -crop "$crop" +repage "png:$output"
fi
echo "$output"
