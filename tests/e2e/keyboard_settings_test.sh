#!/usr/bin/env bash
# The computer keyboard and the saved settings end to end: menu choices made
# with real clicks are in Notara.ini after 文件 → 退出 and carry their check
# marks into the next start; computer keys reach the MIDI output with the
# bytes a key press sends, in order however fast the hands, keys outside the
# map play nothing, and a held key presses once however often X repeats it.
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib_midi.sh"

need_tools Xvfb xdotool import compare convert jackd jack_lsp jack_midi_dump stdbuf xset xmodmap
need_midi_send
export NOTARA_MIDI_API=jack
# The synthesizer is not listened to here; it must not need an audio server.
export NOTARA_AUDIO_DRIVER=file

SPEED_ITEMS=9          # 2秒 … 9秒, 300秒; no separators
SPEED_DEFAULT_ROW=2    # 4秒
SPEED_CHOSEN_ROW=5     # 7秒
SPEED_SEPS=(0 0 0 0 0 0 0 0 0)
CHAPTER_ITEMS=13       # a separator after the first, the sixth and the twelfth item
CHAPTER_SEPARATORS=3
CHAPTER_DEFAULT_ROW=0  # 全部谱号
CHAPTER_CHOSEN_ROW=4   # 高音+变调
CHAPTER_SEPS=(0 1 1 1 1 1 2 2 2 2 2 2 3)
FILE_ITEMS=3           # 开始练习 停止练习 | 退出
EXIT_ROW=2

SHOTS="$E2E_ROOT/shots"
mkdir -p "$SHOTS"

start_xvfb 1280x1024
start_jack
DUMP="$E2E_ROOT/dump.txt"
start_dump "$DUMP"

bin=$(notara_copy) || exit 1
INI="$(dirname "$bin")/Notara.ini"
[[ ! -e $INI ]] || fail "a fresh copy already has $INI"

# --- first run: choose 7秒 and 高音+变调 with the mouse -----------------------
start_notara "$bin" "$E2E_ROOT/first.log"
FIRST_PID=$NOTARA_PID
client_origin "$NOTARA_WINDOW"
pass "first run: main window $NOTARA_WINDOW, client area at $CLIENT_X,$CLIENT_Y"
wait_output_connected 30 || fail "Notara's MIDI output was not connected to '$GS_CLIENT:input' within 30 s"
pass "Notara chose '$GS_CLIENT' as its output"

expect_checked() { # SHOT WHAT WANT SEPS...
    local shot=$1 what=$2 want=$3
    shift 3
    checked_row "$shot" "$@"
    ((CHECKED_ROW == want)) \
        || fail "$what: the mark stands on row $CHECKED_ROW, expected $want (mark column grey levels: $ROW_LEVELS)"
    note "$what: mark on row $CHECKED_ROW (mark column grey levels $ROW_LEVELS)"
}

open_menu "$MENU_SPEED_X" "$SPEED_ITEMS" 0
screenshot "$SHOTS/speed-default.png"
expect_checked "$SHOTS/speed-default.png" "speed menu at first start" "$SPEED_DEFAULT_ROW" "${SPEED_SEPS[@]}"
# Row crops from a menu whose checked row is known: the references for later.
save_mark_crop "$SHOTS/speed-default.png" "$SPEED_DEFAULT_ROW" 0 "$SHOTS/mark-checked.png"
save_mark_crop "$SHOTS/speed-default.png" "$SPEED_CHOSEN_ROW" 0 "$SHOTS/mark-unchecked.png"
click_menu_row "$SPEED_CHOSEN_ROW" 0
pass "clicked 速度设置 → 7秒"

open_menu "$MENU_CHAPTER_X" "$CHAPTER_ITEMS" "$CHAPTER_SEPARATORS"
screenshot "$SHOTS/chapter-default.png"
expect_checked "$SHOTS/chapter-default.png" "chapter menu at first start" "$CHAPTER_DEFAULT_ROW" "${CHAPTER_SEPS[@]}"
click_menu_row "$CHAPTER_CHOSEN_ROW" "${CHAPTER_SEPS[CHAPTER_CHOSEN_ROW]}"
pass "clicked 章节练习 → 高音+变调"

open_menu "$MENU_SPEED_X" "$SPEED_ITEMS" 0
screenshot "$SHOTS/speed-chosen.png"
expect_checked "$SHOTS/speed-chosen.png" "speed menu after the click" "$SPEED_CHOSEN_ROW" "${SPEED_SEPS[@]}"
close_menu
open_menu "$MENU_CHAPTER_X" "$CHAPTER_ITEMS" "$CHAPTER_SEPARATORS"
screenshot "$SHOTS/chapter-chosen.png"
expect_checked "$SHOTS/chapter-chosen.png" "chapter menu after the click" "$CHAPTER_CHOSEN_ROW" "${CHAPTER_SEPS[@]}"
close_menu
pass "the check marks moved to 7秒 and 高音+变调"

# --- 文件 → 退出 writes the settings -----------------------------------------
open_menu "$MENU_FILE_X" "$FILE_ITEMS" 1
screenshot "$SHOTS/file-menu.png"
click_menu_row "$EXIT_ROW" 1
wait_exit "$FIRST_PID" 30 || fail "Notara still runs 30 s after 文件 → 退出"
expect_clean_exit "$E2E_ROOT/first.log" Notara
pass "文件 → 退出 closed Notara (status 0)"
[[ -f $INI ]] || fail "no $INI after the close"
expected=$'[CtrlStatus]\nSpeed=7\nCaption=4\n'
[[ $(cat "$INI"; echo x) == "${expected}x" ]] \
    || fail "$INI holds $(od -c "$INI" | head -n 20), expected [CtrlStatus] Speed=7 Caption=4"
pass "Notara.ini holds exactly [CtrlStatus] Speed=7 Caption=4"

# --- second run: the marks come back, and the keys play ----------------------
# A map file for the second run: keypad 0 (code 96) plays key index 20, and a
# line for code 0, which no key may ever reach.
printf '[Map]\n0=5\n96=20\n' >"$(dirname "$bin")/keymap.conf"
start_notara "$bin" "$E2E_ROOT/second.log"
SECOND_PID=$NOTARA_PID
client_origin "$NOTARA_WINDOW"
pass "second run: main window $NOTARA_WINDOW"
wait_output_connected 30 || fail "Notara's MIDI output was not connected on the second start"

open_menu "$MENU_SPEED_X" "$SPEED_ITEMS" 0
screenshot "$SHOTS/speed-restart.png"
expect_checked "$SHOTS/speed-restart.png" "speed menu after the restart" "$SPEED_CHOSEN_ROW" "${SPEED_SEPS[@]}"
# The marked row looks like the marked row of the first start, the old one
# like an unmarked row.
err=$(mark_differs "$SHOTS/speed-restart.png" "$SPEED_CHOSEN_ROW" 0 "$SHOTS/mark-checked.png") || exit 1
less_than "$err" 0.02 || fail "the 7秒 row's mark differs from the first run's marked row (RMSE $err)"
err2=$(mark_differs "$SHOTS/speed-restart.png" "$SPEED_DEFAULT_ROW" 0 "$SHOTS/mark-unchecked.png") || exit 1
less_than "$err2" 0.02 || fail "the 4秒 row still shows a mark (RMSE $err2 against an unmarked row)"
close_menu
pass "速度设置: the mark stands on 7秒 (RMSE $err to a marked row), 4秒 is unmarked (RMSE $err2)"

open_menu "$MENU_CHAPTER_X" "$CHAPTER_ITEMS" "$CHAPTER_SEPARATORS"
screenshot "$SHOTS/chapter-restart.png"
expect_checked "$SHOTS/chapter-restart.png" "chapter menu after the restart" "$CHAPTER_CHOSEN_ROW" "${CHAPTER_SEPS[@]}"
err=$(mark_differs "$SHOTS/chapter-restart.png" "$CHAPTER_CHOSEN_ROW" "${CHAPTER_SEPS[CHAPTER_CHOSEN_ROW]}" "$SHOTS/mark-checked.png") || exit 1
less_than "$err" 0.02 || fail "the 高音+变调 row's mark differs from a marked row (RMSE $err)"
close_menu
pass "章节练习: the mark stands on 高音+变调 (RMSE $err to a marked row)"

# --- computer keys reach the output ------------------------------------------
# expect_play WHAT CMD ARGS...: the command makes the output receive exactly
# the messages in EXPECT.
expect_play() {
    local what=$1
    play_expect "$@" && { note "$what: $(paste -sd'|' <<<"$PLAY_GOT")"; return 0; }
    fail "$what: the output received
    ${PLAY_GOT//$'\n'/$'\n'    }
  expected
$(printf '    %s\n' "${EXPECT[@]}")"
}

focus_notara
EXPECT=("C0 00" "B0 7B 00" "90 24 7F" "B0 7B 00")
expect_play "key z" xdotool key z
pass "Z sent C0 00, B0 7B 00, 90 24 7F on press and B0 7B 00 on release"
EXPECT=("C0 00" "B0 7B 00" "90 30 7F" "B0 7B 00")
expect_play "key shift+comma" xdotool key shift+comma
pass "Shift+comma played as comma: 90 30 7F"

# --- fast hands: a key's release goes out before the next key's press --------
# X holds a release back to tell it from an auto-repeat; S pressed at once
# after Z's release must not have its note cut by Z's late All Notes Off.
EXPECT=("C0 00" "B0 7B 00" "90 24 7F" "B0 7B 00" "C0 00" "B0 7B 00" "90 25 7F" "B0 7B 00")
expect_play "Z up and S down at once" xdotool keydown z sleep 0.1 keyup z keydown s sleep 0.1 keyup s
pass "Z up then S down at once: Z's B0 7B 00 went out before S's 90 25 7F"

# --- keys of their own: they play only what the map file gives them ----------
# Keycode 94, the ISO key left of Z, has 'less' on it, which xdotool could
# also find on the comma key: give it a keysym of its own.
xmodmap -e 'keycode 94 = F33' || fail "xmodmap could not name keycode 94"
# Super, Menu, Pause, a key with no code (XF86Tools) and the ISO key play
# nothing, though the map file has a line for code 0; keypad 0 (Insert while
# Num Lock is off: no key that moves through a menu) plays its line; Z
# afterwards shows that nothing else came in between.
EXPECT=("C0 00" "B0 7B 00" "90 38 7F" "B0 7B 00" "C0 00" "B0 7B 00" "90 24 7F" "B0 7B 00")
expect_play "Super, Menu, Pause, XF86Tools, ISO key, keypad 0, Z" \
    xdotool key Super_L Menu Pause XF86Tools F33 KP_Insert z
pass "Super, Menu, Pause, XF86Tools and the ISO key played nothing; keypad 0 played its map line (90 38 7F)"

# --- a held key presses once --------------------------------------------------
xset r on || fail "xset r on failed"
repeat=$(xset q | grep -i 'auto repeat delay') || fail "xset q shows no auto-repeat settings"
xset q | grep -qi 'auto repeat:  *on' || fail "X auto-repeat is still off after 'xset r on'"
note "X auto-repeat on:$(tr -s ' ' <<<"$repeat")"
XEV_LOG="$E2E_ROOT/xev.log"
if command -v xev >/dev/null 2>&1; then
    # A second listener on the window counts the presses X delivers.
    spawn "$XEV_LOG" stdbuf -oL xev -id "$NOTARA_WINDOW" -event keyboard
    XEV_PID=$SPAWNED_PID
    # xev says nothing once it listens; a second is its start-up margin, and
    # the check below needs only two of the 30-odd presses of a 2-s hold.
    sleep 1
fi
# hold_m: M down for two seconds, with a look at its key meanwhile.
hold_m() {
    xdotool keydown m || return 1
    sleep 2
    screenshot "$SHOTS/held-m.png"
    key_state "$SHOTS/held-m.png" 47
    held_state=$KEY_STATE held_colour=$KEY_COLOUR
    xdotool keyup m
}
focus_notara
EXPECT=("C0 00" "B0 7B 00" "90 2F 7F" "B0 7B 00")
play_expect "M held for 2 s" hold_m && held_ok=1 || held_ok=0
x_presses=unknown
if [[ -n ${XEV_PID:-} ]]; then
    e2e_stop_pid "$XEV_PID"
    # M is X key code 58 on the server's default map.
    x_presses=$(grep -A2 '^KeyPress' "$XEV_LOG" | grep -c 'keycode 58 ')
    ((x_presses > 1)) \
        || fail "X delivered $x_presses KeyPress for M during the 2-second hold: without auto-repeat the check proves nothing"
    pass "X auto-repeated M: $x_presses KeyPress events in 2 s"
fi
[[ $held_state == pressed ]] || fail "key 47 looked '$held_state' (RGB $held_colour) while M was held, expected pressed"
pass "key 47 drawn pressed while M was held (RGB $held_colour)"
wait_key_state 47 white "$SHOTS/released-m.png" 20 \
    || fail "key 47 still looks '$KEY_STATE' (RGB $KEY_COLOUR) after M was released"
pass "key 47 back to white after the release"
m_presses=$(grep -cxF "90 2F 7F" <<<"$PLAY_GOT")
m_releases=$(grep -cxF "B0 7B 00" <<<"$PLAY_GOT")
if ((held_ok)); then
    pass "M held for 2 s ($x_presses X key presses): one press C0 00, B0 7B 00, 90 2F 7F and one release B0 7B 00"
else
    # Reported at the end, after the checks that do not depend on it.
    HELD_KEY_FAILURE="M held for 2 s while X delivered $x_presses KeyPress events: the output got $m_presses × 90 2F 7F and $m_releases × B0 7B 00 (one press and one release wanted); sequence: $(paste -sd'|' <<<"$PLAY_GOT")"
    echo "FAIL (deferred): $HELD_KEY_FAILURE" >&2
fi

if [[ -n ${NOTARA_E2E_ARTIFACTS:-} ]]; then
    for shot in speed-default speed-chosen chapter-chosen file-menu speed-restart chapter-restart held-m; do
        [[ -f $SHOTS/$shot.png ]] && keep_artifact "$SHOTS/$shot.png" "keyboard_settings-$shot.png"
    done
fi

# SIGTERM closes like the close box; the file keeps the same values.
kill -TERM "$SECOND_PID"
wait_exit "$SECOND_PID" 30 || fail "Notara still runs 30 s after SIGTERM"
expect_clean_exit "$E2E_ROOT/second.log" Notara
[[ $(cat "$INI"; echo x) == "${expected}x" ]] || fail "$INI changed at the second close: $(od -c "$INI" | head)"
pass "the second close kept Notara.ini unchanged"
[[ -z ${HELD_KEY_FAILURE:-} ]] || fail "$HELD_KEY_FAILURE"
echo "e2e_keyboard_settings: all checks passed"
