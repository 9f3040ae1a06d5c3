#!/usr/bin/env bash
# Notara in English (LANGUAGE=en): the idle help card and the word buttons
# are the English pictures, the title stays as it is, the menu bar is not the
# Chinese one, Alt+F opens the File menu, and after Escape closes it a
# computer key still plays.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

MAIN_TITLE='Notarav1.0 Beta'
GS_CLIENT='Microsoft GS Wavetable Synth'
CLIENT_HEIGHT=462
# name, client rectangle (x y w h), picture under resources/ and resources/en/.
# At idle the name slot shows the help card and the open name panel's button
# offers to hide it.
PICTURES=(
    "help-card 568 9 250 250 notes/START.jpg"
    "start-button 601 265 100 35 ui/STARTSKIN_NORMAL.png"
    "names-button 481 265 100 35 ui/HIDENICK_NORMAL.png"
)
# Qt and ImageMagick decode and draw these alike: measured 0; the Chinese
# pictures are 0.1 and more away.
SAME_PICTURE=0.01
OTHER_PICTURE=0.05
# The menu bar's titles, from the window's left edge; the Chinese and the
# English titles differ by far more than this.
MENU_TITLES_WIDTH=300
SAME_MENU_BAR=0.02
# Key Z plays C2 (MIDI note 36).
Z_NOTE_ON='90 24 7f'

need_tools Xvfb xdotool import convert compare cmp jackd jack_lsp jack_midi_dump stdbuf
SOURCE_DIR=${NOTARA_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
RESOURCES="$SOURCE_DIR/resources"
export NOTARA_MIDI_API=jack
# Nothing is listened to; the synthesizer needs no audio server.
export NOTARA_AUDIO_DRIVER=file

start_xvfb 1280x1024
start_jack
DUMP="$E2E_ROOT/gs.dump"
spawn "$DUMP" stdbuf -oL jack_midi_dump -a "$GS_CLIENT"
wait_port "$GS_CLIENT:input" 20 || fail "jack_midi_dump's port did not appear"

# client_area: CLIENT_X, CLIENT_Y, CLIENT_W and MENU_BAR of the main window;
# WIN_X, WIN_Y its corner.
client_area() {
    # shellcheck disable=SC2034 # the eval sets them all
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$NOTARA_MAIN")" || fail "xdotool getwindowgeometry failed"
    WIN_X=$X WIN_Y=$Y
    CLIENT_X=$X CLIENT_Y=$((Y + HEIGHT - CLIENT_HEIGHT)) CLIENT_W=$WIDTH
    MENU_BAR=$((HEIGHT - CLIENT_HEIGHT))
}

# picture_distance SHOT X Y W H PICTURE: the RMSE between the region and
# PICTURE where PICTURE is opaque (elsewhere the screen blends it with the
# background).
picture_distance() {
    local out
    out=$(convert \( "$1" -crop "${4}x${5}+${2}+${3}" +repage \( "$6" -alpha extract -threshold 99% \) \
        -alpha off -compose CopyOpacity -composite -background black -alpha remove \) \
        \( "$6" \( +clone -alpha extract -threshold 99% \) -alpha off -compose CopyOpacity -composite \
        -background black -alpha remove \) -metric RMSE -compare -format '%[distortion]' info: 2>&1) \
        || fail "convert could not compare with $6: $out"
    [[ $out =~ ^[0-9.e+-]+$ ]] || fail "unexpected compare output: $out"
    echo "$out"
}

# popups: Notara's visible windows other than the main one.
popups() {
    xdotool search --all --onlyvisible --pid "$NOTARA_PID" --name '.*' 2>/dev/null | grep -vxF "$NOTARA_MAIN"
    return 0
}

export LANGUAGE=en
notara_start_main english || exit 1
title=$(xdotool getwindowname "$NOTARA_MAIN") || fail "xdotool getwindowname failed"
[[ $title == "$MAIN_TITLE" ]] || fail "the English window is titled '$title'"
pass "the English window is titled '$MAIN_TITLE'"
client_area
xdotool mousemove 2 2 || fail "xdotool mousemove failed"
IDLE="$E2E_ROOT/english-idle.png"
still_screenshot "$IDLE" "$CLIENT_X" "$CLIENT_Y" "$CLIENT_W" "$CLIENT_HEIGHT"
keep_artifact "$IDLE" english-idle.png

for entry in "${PICTURES[@]}"; do
    read -r name lx ly w h picture <<<"$entry"
    english=$(picture_distance "$IDLE" $((CLIENT_X + lx)) $((CLIENT_Y + ly)) "$w" "$h" "$RESOURCES/en/$picture") || exit 1
    chinese=$(picture_distance "$IDLE" $((CLIENT_X + lx)) $((CLIENT_Y + ly)) "$w" "$h" "$RESOURCES/$picture") || exit 1
    if ! less_than "$english" "$SAME_PICTURE" || less_than "$chinese" "$OTHER_PICTURE"; then
        fail "the $name is not en/$picture: RMSE $english to it, $chinese to the Chinese one"
    fi
    pass "the $name shows en/$picture (RMSE $english; the Chinese picture $chinese)"
done

for ((i = 0; i < 200; i++)); do
    jack_lsp -c "$GS_CLIENT:input" 2>/dev/null | grep -q '^   Notara' && break
    sleep 0.1
done
jack_lsp -c "$GS_CLIENT:input" 2>/dev/null | grep -q '^   Notara' \
    || { jack_lsp -c >&2; fail "Notara did not connect its output to '$GS_CLIENT:input'"; }

### Alt+F opens the File menu under its title. Without a window manager the
# keys go to the focused window only.
[[ -z $(popups) ]] || fail "a popup is open before Alt+F: $(popups | tr '\n' ' ')"
xdotool windowfocus --sync "$NOTARA_MAIN" || fail "could not focus the main window"
xdotool key alt+f || fail "xdotool key failed"
for ((i = 0; i < 100; i++)); do
    menu=$(popups | head -n1)
    [[ -n $menu ]] && break
    sleep 0.1
done
[[ -n $menu ]] || fail "Alt+F opened no menu in 10 s"
eval "$(xdotool getwindowgeometry --shell "$menu")" || fail "xdotool getwindowgeometry $menu failed"
((X >= WIN_X && X < WIN_X + 40 && Y >= CLIENT_Y - 2 && Y <= CLIENT_Y + 2)) \
    || fail "the popup at $X,$Y is not under the File title (the window at $WIN_X,$WIN_Y, the menu bar ${MENU_BAR} px high)"
MENU_SHOT="$E2E_ROOT/english-file-menu.png"
screenshot "$MENU_SHOT"
keep_artifact "$MENU_SHOT" english-file-menu.png
idle_look=$(crop_compare "$IDLE" "$X" "$Y" "$WIDTH" "$HEIGHT" "${MENU_SHOT}[${WIDTH}x${HEIGHT}+${X}+${Y}]") || exit 1
less_than 0.05 "$idle_look" || fail "the popup's place looks as before Alt+F (RMSE $idle_look)"
pass "Alt+F opened the File menu: a ${WIDTH}x${HEIGHT} popup at $X,$Y under the title, its place changed (RMSE $idle_look)"

### Escape closes it, and the keys play again.
xdotool key Escape || fail "xdotool key failed"
for ((i = 0; i < 50; i++)); do
    popups | grep -qxF "$menu" || break
    sleep 0.1
done
! popups | grep -qxF "$menu" || fail "Escape did not close the File menu"
from=$(($(wc -l <"$DUMP") + 1))
xdotool key z || fail "xdotool key failed"
for ((i = 0; i < 100; i++)); do
    tail -n +"$from" "$DUMP" | grep -qE "^ *[0-9]+: $Z_NOTE_ON" && break
    sleep 0.1
done
tail -n +"$from" "$DUMP" | grep -qE "^ *[0-9]+: $Z_NOTE_ON" \
    || fail "Z played nothing after Escape closed the menu; the output got: $(midi_dump_messages "$DUMP" "$from" | tr '\n' '|')"
pass "Escape closed the menu and Z played: $Z_NOTE_ON"

### The menu bar is not the Chinese one: a Chinese copy's, in the same place.
english_bar="$E2E_ROOT/menu-bar-english.png"
english_bar_height=$MENU_BAR
convert "$IDLE" -crop "${MENU_TITLES_WIDTH}x${MENU_BAR}+${WIN_X}+${WIN_Y}" +repage "$english_bar" \
    || fail "convert could not crop $IDLE"
e2e_stop_pid "$NOTARA_PID"
export LANGUAGE=zh_CN
notara_start_main chinese || exit 1
client_area
CHINESE="$E2E_ROOT/chinese-idle.png"
still_screenshot "$CHINESE" "$CLIENT_X" "$CLIENT_Y" "$CLIENT_W" "$CLIENT_HEIGHT"
keep_artifact "$CHINESE" english-chinese-idle.png
bars=$(crop_compare "$CHINESE" "$WIN_X" "$WIN_Y" "$MENU_TITLES_WIDTH" "$english_bar_height" "$english_bar") || exit 1
less_than "$SAME_MENU_BAR" "$bars" || fail "the English menu bar looks like the Chinese one (RMSE $bars)"
pass "the English menu bar differs from the Chinese one (RMSE $bars; ${english_bar_height} and ${MENU_BAR} px high)"
echo "e2e_english: all checks passed"
