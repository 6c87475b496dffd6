# tools/start-until-shown.sh: sourced by the start-up measurements.
# start_until_shown PROGRAM TITLE: starts PROGRAM in the background (the stand-in guard lifted, as
# a release build looks for its device) and returns once a window whose name begins with TITLE is
# on the screen; sets pid to the process and shown_ms to the time from the start to then.
start_until_shown() {
    local program=$1 title=$2 start
    start=$(date +%s%N)
    HEXLIFT_ALLOW_STANDIN_FIRMWARE=1 "$program" 2>/dev/null &
    pid=$!
    until xdotool search --onlyvisible --name "^$title" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "$program ended before its window showed." >&2; exit 1; }
        sleep 0.002
    done
    shown_ms=$(( ($(date +%s%N) - start) / 1000000 ))
}
