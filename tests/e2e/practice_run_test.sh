#!/usr/bin/env bash
# A practice run with 5 s per note, judged through what Notara sends: a JACK
# client named like the Windows GS synthesizer receives every byte. When a
# note's time runs out Notara presses the right key itself (C0 00, B0 7B 00,
# 90 nn 7F) and moves on 200 ms later. A click on the key of the note the staff
# shows (read from the screen against the note pictures) is a right answer:
# the green mark shows and the score turns from 0 to 1. A note left alone
# counts as wrong; stopping the run keeps both counts on screen. (A click in
# the 200 ms after a time-out is judged by the unit tests, with their own
# clock, not here against the machine's.)
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

GS_CLIENT='Microsoft GS Wavetable Synth'
CLIENT_HEIGHT=462
MARK=(441 263 35 35)
# shellcheck disable=SC2034
START_BUTTON=(601 265 100 35)
# The speed menu is the third in the menu bar; its items start with 2秒.
# 5秒 (the fourth) gives the test the time to see, read and click a note
# on a machine busy with a build beside it, where seeing it alone took up to
# 2 s; 4秒 is the start value.
SPEED_S=5
SPEED_ITEM=$((SPEED_S - 2))
SPEED_MENU_X=126
SPEED_ITEMS=9
# Frames of the mark taken one after the other right after a click: the mark
# only stays up for the 200 ms before the next note.
MARK_FRAMES=8

need_tools Xvfb xdotool import convert compare jackd jack_lsp jack_midi_dump stdbuf
export NOTARA_MIDI_API=jack NOTARA_AUDIO_DRIVER=jack

start_xvfb 1280x1024
start_jack

DUMP="$E2E_ROOT/gs.dump"
spawn "$DUMP" stdbuf -oL jack_midi_dump -a "$GS_CLIENT"
wait_port "$GS_CLIENT:input" 20 || fail "jack_midi_dump's port did not appear"

notara_start_main notara || exit 1
eval "$(xdotool getwindowgeometry --shell "$NOTARA_MAIN")" || fail "xdotool getwindowgeometry failed"
WIN_X=$X
WIN_Y=$Y
CLIENT_X=$X
CLIENT_Y=$((Y + HEIGHT - CLIENT_HEIGHT))
for ((i = 0; i < 200; i++)); do
    jack_lsp -c "$GS_CLIENT:input" 2>/dev/null | grep -q '^   Notara' && break
    sleep 0.1
done
jack_lsp -c "$GS_CLIENT:input" 2>/dev/null | grep -q '^   Notara' \
    || { jack_lsp -c >&2; fail "Notara did not connect its output to '$GS_CLIENT:input'"; }
pass "Notara's output goes to '$GS_CLIENT:input'"

# red_pixels SHOT NAME: the count of red text pixels in the client rectangle NAME.
red_pixels() {
    local box x y w h
    read -r x y w h <<<"$(region "$2")"
    box=$(ink_box "$1" "$x" "$y" "$w" "$h" red) || exit 1
    echo "${box%% *}"
}


# The mouse rests outside the window so no button shows its hover picture.
park_mouse() { xdotool mousemove 5 5; }

# elapsed_ms FROM TO: whole milliseconds between two $EPOCHREALTIME values.
elapsed_ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%d", (b - a) * 1000 }'; }

# dump_lines: how many lines jack_midi_dump has written.
dump_lines() { wc -l <"$DUMP"; }

park_mouse
IDLE="$E2E_ROOT/idle.png"
still_screenshot "$IDLE" "$CLIENT_X" "$CLIENT_Y" "$WIDTH" "$CLIENT_HEIGHT"
keep_artifact "$IDLE" practice_run-idle.png
crop "$IDLE" SCORE "$E2E_ROOT/score-0.png"
crop "$IDLE" WRONG "$E2E_ROOT/wrong-0.png"
crop "$IDLE" START_BUTTON "$E2E_ROOT/button-idle.png"
score0_red=$(red_pixels "$IDLE" SCORE)
wrong0_red=$(red_pixels "$IDLE" WRONG)
((score0_red > 0 && wrong0_red > 0)) || fail "the score labels show no red '0' ($score0_red and $wrong0_red red pixels)"
note "idle: the '0' of rightCount has $score0_red red pixels, of wrongCount $wrong0_red"

### 速度设置 → 5秒, with the mouse.
# open_speed_menu: clicks the menu title; sets MENU_X, MENU_Y, MENU_H, ITEM_H.
open_speed_menu() {
    local id i
    xdotool mousemove $((WIN_X + SPEED_MENU_X)) $((WIN_Y + 9)) click 1 || fail "xdotool click failed"
    for ((i = 0; i < 100; i++)); do
        for id in $(xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null); do
            [[ $id == "$NOTARA_MAIN" ]] && continue
            eval "$(xdotool getwindowgeometry --shell "$id")" || continue
            MENU_ID=$id MENU_X=$X MENU_Y=$Y MENU_H=$HEIGHT
            ITEM_H=$((HEIGHT / SPEED_ITEMS))
            still_region "$E2E_ROOT/speed-popup.ppm" "$X" "$Y" "$WIDTH" "$HEIGHT"
            return 0
        done
        sleep 0.1
    done
    fail "the speed menu did not open"
}
# wait_menu_closed WHAT: until the speed menu is gone.
wait_menu_closed() {
    local i
    for ((i = 0; i < 200; i++)); do
        xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null | grep -qx "$MENU_ID" || return 0
        sleep 0.05
    done
    fail "the speed menu did not close after $1"
}
close_menu() {
    xdotool key Escape
    wait_menu_closed Escape
}
open_speed_menu
((MENU_X - WIN_X > SPEED_MENU_X - 80 && MENU_X - WIN_X < SPEED_MENU_X + 20 && ITEM_H >= 15 && ITEM_H <= 40)) \
    || fail "the popup at $MENU_X,$MENU_Y (${MENU_H} high) is not a speed menu under the third title"
note "speed menu at $MENU_X,$MENU_Y, items ${ITEM_H} px high"
xdotool mousemove $((MENU_X + 50)) $((MENU_Y + SPEED_ITEM * ITEM_H + ITEM_H / 2)) click 1 || fail "xdotool click failed"
wait_menu_closed "a click on ${SPEED_S}秒"
# The radio mark now stands at 5秒 and no longer at 4秒.
open_speed_menu
MENU_SHOT="$E2E_ROOT/speed-menu.png"
screenshot "$MENU_SHOT"
keep_artifact "$MENU_SHOT" practice_run-speed-menu.png
mark_chosen=$(ink_box "$MENU_SHOT" $((MENU_X + 2)) $((MENU_Y + SPEED_ITEM * ITEM_H + 2)) 20 $((ITEM_H - 4)) dark) || exit 1
mark_4s=$(ink_box "$MENU_SHOT" $((MENU_X + 2)) $((MENU_Y + 2 * ITEM_H + 2)) 20 $((ITEM_H - 4)) dark) || exit 1
close_menu
((${mark_chosen%% *} > 0 && ${mark_4s%% *} == 0)) \
    || fail "after a click on ${SPEED_S}秒 the radio mark is not at ${SPEED_S}秒 alone (${SPEED_S}秒: ${mark_chosen%% *}, 4秒: ${mark_4s%% *} dark pixels)"
pass "速度设置 → ${SPEED_S}秒 chosen with the mouse; the menu marks ${SPEED_S}秒"

### The run.
park_mouse
read -r sx sy sw sh <<<"$(region STAFF)"
still_region "$E2E_ROOT/staff-idle.ppm" "$sx" "$sy" "$sw" "$sh"
from=$(($(dump_lines) + 1))
read -r bx by _ _ <<<"$(region START_BUTTON)"
xdotool mousemove $((bx + 50)) $((by + 17)) click 1 || fail "xdotool click failed"
park_mouse
note "run started"

# next_timeout FROM: waits (tightly: the answer window is 200 ms) for the
# next press Notara makes itself from dump line FROM on; sets PRESS_LINE,
# PRESS_NOTE and PRESS_WALL (the wall-clock time it was seen: the dummy
# driver's frame count falls behind the clock when cycles come late).
next_timeout() {
    local from=$1 deadline=$((SECONDS + 20)) line
    while ((SECONDS < deadline)); do
        line=$(tail -n +"$from" "$DUMP" | grep -n -m1 -E '^ *[0-9]+: 90 [0-9a-f]{2} 7f')
        if [[ -n $line ]]; then
            PRESS_LINE=$((from + ${line%%:*} - 1))
            line=${line#*:}
            PRESS_WALL=$EPOCHREALTIME
            read -r _ hex _ <<<"${line/: 90 / }"
            PRESS_NOTE=$((16#$hex))
            return 0
        fi
        sleep 0.005
    done
    fail "no note was pressed for 20 s after dump line $from; the dump: $(midi_dump_messages "$DUMP" "$from" | tr '\n' '|')"
}

# after_echo: the dump line after the note-on our click on PRESS_NOTE sent;
# the next time-out press comes after it.
after_echo() {
    local pattern line i
    pattern=$(printf '^ *[0-9]+: 90 %02x 7f' "$PRESS_NOTE")
    for ((i = 0; i < 100; i++)); do
        line=$(tail -n +$((PRESS_LINE + 1)) "$DUMP" | grep -n -m1 -E "$pattern")
        [[ -n $line ]] && { echo $((PRESS_LINE + ${line%%:*} + 1)); return 0; }
        sleep 0.05
    done
    fail "the click on key $PRESS_NOTE sent no note-on; the dump after its press: $(midi_dump_messages "$DUMP" "$PRESS_LINE" | tr '\n' '|')"
}

# classify_mark FRAME: green (the check), red (the cross) or none, by the
# pixels with one channel 60 above both others.
classify_mark() {
    local pixels
    pixels=$(convert "$1" +repage -depth 8 txt:- 2>&1) || fail "convert could not read $1: $pixels"
    awk '
        /^#/ { next }
        {
            split($0, f, /[,:() ]+/)
            if (f[4] > f[3] + 60 && f[4] > f[5] + 60) green++
            if (f[3] > f[4] + 60 && f[3] > f[5] + 60) red++
        }
        END {
            if (green >= 30 && green > red) print "green"
            else if (red >= 30 && red > green) print "red"
            else print "none"
        }' <<<"$pixels"
}

# grey_thumbnails FILE...: each picture as 32×32 grey levels, a line each.
# The red channel stands for the grey of the screen's pictures: a colour
# conversion would treat a screenshot and a grey JPEG differently.
grey_thumbnails() {
    convert "$@" -channel R -separate +channel -resize '32x32!' -depth 8 gray:- | od -An -v -tu1 -w1024
}

# The note pictures at 1x, a line each: "PICTURE V1 … V1024".
NOTE_THUMBS="$E2E_ROOT/note-thumbs.txt"
pictures=() numbers=()
for f in "$NOTARA_SOURCE_DIR"/resources/notes/YINFU*.jpg; do
    n=${f##*/YINFU}
    n=${n%.jpg}
    [[ $n =~ ^[0-9]+$ ]] || continue
    pictures+=("$f")
    numbers+=("$n")
done
((${#pictures[@]} > 100)) || fail "found ${#pictures[@]} note pictures under $NOTARA_SOURCE_DIR/resources/notes"
paste -d' ' <(printf '%s\n' "${numbers[@]}") <(grey_thumbnails "${pictures[@]}") >"$NOTE_THUMBS" \
    || fail "could not make the note pictures' thumbnails"

# shown_picture TAKE: "PICTURE NEAREST NEXT": the note picture nearest to the
# staff slot's TAKE, its mean squared grey difference, and the least of a
# picture of another note (some chapters share their pictures).
shown_picture() {
    grey_thumbnails "$1" | awk '
        NR == FNR { for (i = 1; i <= NF; i++) v[i] = $i; next }
        {
            d = 0
            for (i = 2; i <= NF; i++) d += ($i - v[i - 1]) ^ 2
            d /= NF - 1
            n = $1 % 100
            if (!(n in least) || d < least[n]) { least[n] = d; picture[n] = $1 }
        }
        END {
            for (n in least) if (best == "" || least[n] < least[best]) best = n
            for (n in least) if (n != best && (second == "" || least[n] < least[second])) second = n
            printf "%s %.1f %.1f\n", picture[best], least[best], least[second]
        }' - "$NOTE_THUMBS"
}

### A right answer: the note on the staff, read from the screen and clicked
# while it is up (5 s; reading it takes a few hundred ms), shows the green
# mark and turns the score from 0 to 1.
wait_region_changed "$E2E_ROOT/staff.ppm" "$E2E_ROOT/staff-idle.ppm" "$sx" "$sy" "$sw" "$sh"
seen_at=$EPOCHREALTIME
keep_artifact "$E2E_ROOT/staff.ppm" practice_run-staff.ppm
read -r picture nearest next_nearest <<<"$(shown_picture "$E2E_ROOT/staff.ppm")"
less_than "$(awk -v a="$nearest" 'BEGIN { print a * 4 }')" "$next_nearest" \
    || fail "the staff slot shows no one note clearly: nearest YINFU$picture ($nearest), another note's picture $next_nearest"
PRESS_NOTE=$((picture % 100))
PRESS_LINE=$(dump_lines)
read -r kx ky <<<"$(notara_key_point "$PRESS_NOTE")"
xdotool mousemove $((CLIENT_X + kx)) $((CLIENT_Y + ky)) mousedown 1 mouseup 1 || fail "xdotool click failed"
clicked=$EPOCHREALTIME
note "the staff shows YINFU$picture (mean squared difference $nearest, another note's picture $next_nearest): note $PRESS_NOTE, clicked $(elapsed_ms "$seen_at" "$clicked") ms after it was seen"
read -r mx my _ _ <<<"$(region MARK)"
for ((f = 0; f < MARK_FRAMES; f++)); do
    import -window root -crop "${MARK[2]}x${MARK[3]}+${mx}+${my}" "$E2E_ROOT/mark-$f.png" 2>/dev/null
done
# The score turns with the next note, 200 ms after the click.
SUCCESS_SHOT="$E2E_ROOT/after-right.png"
deadline=$((SECONDS + 10))
while screenshot "$SUCCESS_SHOT" && ! look_differs "$SUCCESS_SHOT" SCORE "$E2E_ROOT/score-0.png"; do
    ((SECONDS < deadline)) || fail "rightCount still shows its '0' 10 s after a click on the shown note $PRESS_NOTE"
    sleep 0.1
done
seen=""
for ((f = 0; f < MARK_FRAMES; f++)); do
    [[ -f $E2E_ROOT/mark-$f.png ]] || continue
    look=$(classify_mark "$E2E_ROOT/mark-$f.png") || exit 1
    seen+="${look:0:1}"
    [[ $look == green && -z ${green_frame:-} ]] && green_frame="$E2E_ROOT/mark-$f.png"
done
[[ -n ${green_frame:-} ]] || {
    for frame in "$E2E_ROOT"/mark-*.png; do keep_artifact "$frame" "practice_run-$(basename "$frame")"; done
    fail "a click on the shown note $PRESS_NOTE turned the score but showed no green mark (mark frames '$seen': g green, r red, n none)"
}
crop "$SUCCESS_SHOT" SCORE "$E2E_ROOT/score-1.png"
score_look="$E2E_ROOT/score-1.png"
rights=1
keep_artifact "$green_frame" practice_run-green-mark.png
keep_artifact "$SUCCESS_SHOT" practice_run-after-right-answer.png
pass "a click on the shown note $PRESS_NOTE counted as right: green mark (frames '$seen'), score changed"

score_red=$(red_pixels "$SUCCESS_SHOT" SCORE)
if ((rights == 1)); then
    ((score_red < score0_red)) \
        || fail "rightCount's new digit has $score_red red pixels, not fewer than the '0' ($score0_red): not a '1'"
    pass "rightCount shows a narrower digit ($score_red red pixels against $score0_red): 0 → 1"
else
    note "rightCount changed $rights times (a right answer whose mark was missed); its digit has $score_red red pixels"
fi

### One note left alone: pressed by the time-out, then counted wrong.
from=$(after_echo) || exit 1
next_timeout "$from"
for ((i = 0; i < 100; i++)); do
    midi_dump_messages "$DUMP" $((PRESS_LINE + 1)) | grep -q ' b0 7b 00$' && break
    sleep 0.05
done
midi_dump_messages "$DUMP" $((PRESS_LINE + 1)) | grep -q ' b0 7b 00$' \
    || fail "the key $PRESS_NOTE pressed by the time-out was not released"
# The count turns with the next note, 200 ms after the time-out.
WRONG_SHOT="$E2E_ROOT/after-wrong.png"
deadline=$((SECONDS + 10))
while screenshot "$WRONG_SHOT" && ! look_differs "$WRONG_SHOT" WRONG "$E2E_ROOT/wrong-0.png"; do
    ((SECONDS < deadline)) || break
    sleep 0.1
done
keep_artifact "$WRONG_SHOT" practice_run-after-time-out.png
! look_differs "$WRONG_SHOT" SCORE "$score_look" || fail "rightCount changed when a note ran out of time"
look_differs "$WRONG_SHOT" WRONG "$E2E_ROOT/wrong-0.png" \
    || fail "wrongCount still looks like its '0' after a note ran out of time"
wrong_red=$(red_pixels "$WRONG_SHOT" WRONG)
((wrong_red > 0)) || fail "wrongCount shows no red digit after a note ran out of time"
pass "a note left alone was pressed by the time-out, released, and wrongCount left its '0' ($wrong_red red pixels)"

### The time per note, measured where the test takes no pictures.
# 5 s per note: from one time-out press to the next is the 200 ms move to the
# next note plus 5 s (4 s, the start value, would give 4.2 s). Both presses
# are waited for from before they come: a press that was already in the dump
# when the wait began would be timed when the test got there, which on a
# loaded machine was seconds late. No picture is taken between them:
# pictures of the whole screen hold up the X server, and with it the
# program's painting and its timers.
next_timeout "$(($(dump_lines) + 1))"
first_press=$PRESS_WALL
next_timeout "$((PRESS_LINE + 1))"
interval=$(elapsed_ms "$first_press" "$PRESS_WALL")
((interval >= SPEED_S * 1000 - 300 && interval < SPEED_S * 1000 + 1800)) \
    || fail "two time-out presses came $interval ms apart, expected $((SPEED_S * 1000 + 200)) ms for ${SPEED_S} s per note"
pass "a note lasted ${SPEED_S} s: time-out presses $interval ms apart"

### Stop with the button; the counts stay: neither goes back to '0' nor
# changes afterwards. (A picture taken before the click would race the next
# time-out on a loaded machine.)
xdotool mousemove $((bx + 50)) $((by + 17)) click 1 || fail "xdotool click failed"
park_mouse
stopped_at=$(($(dump_lines) + 1))
STOP_SHOT="$E2E_ROOT/stopped.png"
for ((i = 0; i < 40; i++)); do
    screenshot "$STOP_SHOT"
    ! look_differs "$STOP_SHOT" START_BUTTON "$E2E_ROOT/button-idle.png" && break
    sleep 0.1
done
keep_artifact "$STOP_SHOT" practice_run-stopped.png
! look_differs "$STOP_SHOT" START_BUTTON "$E2E_ROOT/button-idle.png" \
    || fail "the start/stop button does not show its start picture after the stop"
look_differs "$STOP_SHOT" SCORE "$E2E_ROOT/score-0.png" || fail "rightCount went back to '0' when the run was stopped"
look_differs "$STOP_SHOT" WRONG "$E2E_ROOT/wrong-0.png" || fail "wrongCount went back to '0' when the run was stopped"
# A running drill would press a key within 5.2 s.
sleep $((SPEED_S + 1))
pressed=$(midi_dump_messages "$DUMP" "$stopped_at" | grep -c ' 90 ')
((pressed == 0)) || fail "$pressed notes were pressed after the stop: $(midi_dump_messages "$DUMP" "$stopped_at" | tr '\n' '|')"
crop "$STOP_SHOT" SCORE "$E2E_ROOT/score-stopped.png"
crop "$STOP_SHOT" WRONG "$E2E_ROOT/wrong-stopped.png"
LATER_SHOT="$E2E_ROOT/stopped-later.png"
screenshot "$LATER_SHOT"
! look_differs "$LATER_SHOT" SCORE "$E2E_ROOT/score-stopped.png" || fail "rightCount changed after the run was stopped"
! look_differs "$LATER_SHOT" WRONG "$E2E_ROOT/wrong-stopped.png" || fail "wrongCount changed after the run was stopped"
pass "after the stop the button shows 开始练习 again, no note is pressed, and both counts stay on screen"

keep_artifact "$DUMP" practice_run-gs-dump.txt
echo "e2e_practice_run: all checks passed"
