#!/usr/bin/env bash
# Pictures on a dense screen: at QT_SCALE_FACTOR 2 and 1.5 the staff slot, a
# white key and the start button stand where their logical rectangles times
# the scale say, and are drawn from the 2x drawings: each crop is nearer the
# 2x drawing brought to its size than the 1x picture enlarged, blocky or
# smooth. At scale 1 the key and the button are the 1x pictures themselves
# (the startup test checks the staff slot there).
# shellcheck source-path=SCRIPTDIR
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

CLIENT_HEIGHT=462
# name, client rectangle in logical pixels (x y w h), picture under resources/.
# Key 96, the last white key: no black key covers any of it. At idle the
# staff slot shows the stop picture, the name slot the help card.
CONTROLS=(
    "staff 296 9 250 250 notes/STOP.jpg"
    "key 1120 330 32 132 keys/W0.png"
    "start 601 265 100 35 ui/STARTSKIN_NORMAL.png"
)
# Scale and screen: every screen is 1280×1024 logical pixels, the size class
# of the other tests.
SCALES=("1 1280x1024" "2 2560x2048" "1.5 1920x1536")
# The 2x drawing brought to size must be nearer than either enlargement of
# the 1x picture by this factor; measured, the nearer enlargement is 4.7
# (the key at 1.5) to over 100 times as far.
SHARP_FACTOR=0.5
# A crop this far from its picture is not that picture: measured 0 to
# 0.0013 (Qt and ImageMagick scale a little apart at 1.5); a crop a pixel
# off is 0.034 and more away, the 1x picture enlarged 0.0039 and more.
MAX_ERROR=0.003

need_tools Xvfb xdotool import convert compare cmp jackd jack_lsp
SOURCE_DIR=${NOTARA_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
RESOURCES="$SOURCE_DIR/resources"
export NOTARA_AUDIO_DRIVER=file
start_jack

# calc EXPRESSION: awk arithmetic, printed with up to 6 decimals.
calc() { awk "BEGIN { printf \"%.6g\", $1 }"; }

# reference SOURCE FACTOR FX FY W H FILTER OUT: SOURCE scaled by FACTOR and
# moved right and down by FX, FY (the fraction of a device pixel the control
# starts at), on a transparent W×H canvas; FILTER nearest (blocky) or
# bilinear (smooth, as Qt scales a picture). At 1.5 a control at an odd
# logical coordinate starts half a device pixel in and Qt scales its picture
# there: the 2x drawing only resized would be that half pixel off (staff
# slot: RMSE 0.022, against 0.0013 here).
reference() {
    convert "$1" -alpha set -virtual-pixel transparent -filter point -interpolate "$7" \
        -define distort:viewport="${5}x${6}+0+0" -distort SRT "0,0 $2 0 $3,$4" +repage "$8" \
        || fail "convert could not scale $1"
}

# distance REGION DX DY W H REFERENCE MASK: the RMSE between the W×H crop of
# REGION at 1+DX,1+DY and REFERENCE, over the white of MASK: where the
# picture is not opaque the screen shows it blended with the background,
# which is no part of it.
distance() {
    local out
    out=$(convert \( "$1" -crop "${4}x${5}+$((1 + $2))+$((1 + $3))" +repage "$7" -alpha off \
        -compose CopyOpacity -composite -background black -alpha remove \) \
        \( "$6" "$7" -alpha off -compose CopyOpacity -composite -background black -alpha remove \) \
        -metric RMSE -compare -format '%[distortion]' info: 2>&1) \
        || fail "convert could not compare with $6: $out"
    [[ $out =~ ^[0-9.e+-]+$ ]] || fail "unexpected compare output: $out"
    echo "$out"
}

# check_control SHOT SCALE NAME X Y W H PICTURE: the control stands at its
# logical rectangle times SCALE from the client origin and is drawn from the
# right picture.
check_control() {
    local shot=$1 scale=$2 name=$3 lx=$4 ly=$5 lw=$6 lh=$7 picture=$8
    local px py x0 y0 fx fy cw ch region dir dx dy err best best_err="" off_err="" sharp point smooth
    px=$(calc "$CLIENT_X + $lx * $scale")
    py=$(calc "$CLIENT_Y + $ly * $scale")
    x0=$(awk -v v="$px" 'BEGIN { print int(v) }')
    y0=$(awk -v v="$py" 'BEGIN { print int(v) }')
    fx=$(calc "$px - $x0")
    fy=$(calc "$py - $y0")
    cw=$(awk -v f="$fx" -v w="$lw" -v s="$scale" 'BEGIN { v = f + w * s; print (v == int(v)) ? v : int(v) + 1 }')
    ch=$(awk -v f="$fy" -v h="$lh" -v s="$scale" 'BEGIN { v = f + h * s; print (v == int(v)) ? v : int(v) + 1 }')
    dir="$E2E_ROOT/$scale-$name"
    mkdir -p "$dir"
    region="$dir/region.png"
    convert "$shot" -crop "$((cw + 2))x$((ch + 2))+$((x0 - 1))+$((y0 - 1))" +repage "$region" \
        || fail "convert could not crop $shot"
    if [[ $scale == 1 ]]; then
        reference "$RESOURCES/$picture" 1 0 0 "$cw" "$ch" nearest "$dir/sharp.png"
    else
        reference "$RESOURCES/${picture%.*}@2x.${picture##*.}" "$(calc "$scale / 2")" "$fx" "$fy" "$cw" "$ch" \
            bilinear "$dir/sharp.png"
        reference "$RESOURCES/$picture" "$scale" "$fx" "$fy" "$cw" "$ch" nearest "$dir/point.png"
        reference "$RESOURCES/$picture" "$scale" "$fx" "$fy" "$cw" "$ch" bilinear "$dir/smooth.png"
    fi
    # The opaque part of the picture as drawn at this place.
    convert "$dir/sharp.png" -alpha extract -threshold 99% "$dir/mask.png" || fail "convert could not make a mask"
    # In place: no crop a pixel off matches the picture better.
    for dy in -1 0 1; do
        for dx in -1 0 1; do
            err=$(distance "$region" "$dx" "$dy" "$cw" "$ch" "$dir/sharp.png" "$dir/mask.png") || exit 1
            if [[ -z $best_err ]] || less_than "$err" "$best_err"; then
                best_err=$err
                best="$dx,$dy"
            fi
            if [[ $dx == 0 && $dy == 0 ]]; then
                sharp=$err
            elif [[ -z $off_err ]] || less_than "$err" "$off_err"; then
                off_err=$err
            fi
        done
    done
    [[ $best == 0,0 ]] \
        || fail "scale $scale: $name is drawn one pixel off ($best) from ${px},${py}: RMSE $best_err there, $sharp in place"
    less_than "$sharp" "$MAX_ERROR" \
        || fail "scale $scale: $name at ${px},${py} is not ${picture} (RMSE $sharp, limit $MAX_ERROR)"
    if [[ $scale == 1 ]]; then
        pass "scale 1: $name at ${px},${py} ${cw}x${ch} is $picture (RMSE $sharp; a pixel off $off_err)"
        return 0
    fi
    point=$(distance "$region" 0 0 "$cw" "$ch" "$dir/point.png" "$dir/mask.png") || exit 1
    smooth=$(distance "$region" 0 0 "$cw" "$ch" "$dir/smooth.png" "$dir/mask.png") || exit 1
    if ! less_than "$sharp" "$(calc "$point * $SHARP_FACTOR")" || ! less_than "$sharp" "$(calc "$smooth * $SHARP_FACTOR")"; then
        fail "scale $scale: $name is not drawn from the 2x drawing: RMSE to it $sharp, to the 1x picture enlarged blocky $point, smooth $smooth"
    fi
    pass "scale $scale: $name at ${px},${py} ${cw}x${ch} is sharp: RMSE to the 2x drawing $sharp (a pixel off $off_err), to the 1x enlarged blocky $point, smooth $smooth"
}

for entry in "${SCALES[@]}"; do
    read -r scale size <<<"$entry"
    start_xvfb "$size"
    export QT_SCALE_FACTOR=$scale
    notara_start_main "notara-$scale" || exit 1
    eval "$(xdotool getwindowgeometry --shell "$NOTARA_MAIN")" || fail "xdotool getwindowgeometry failed"
    CLIENT_H=$(calc "$CLIENT_HEIGHT * $scale")
    [[ $CLIENT_H =~ ^[0-9]+$ ]] || fail "a client area of $CLIENT_HEIGHT logical pixels is $CLIENT_H device pixels at scale $scale"
    CLIENT_X=$X
    CLIENT_Y=$((Y + HEIGHT - CLIENT_H))
    CLIENT_W=$WIDTH
    ((WIDTH == $(calc "1152 * $scale"))) || fail "scale $scale: the window is $WIDTH wide, not 1152 logical pixels"
    note "scale $scale: window ${WIDTH}x${HEIGHT}+${X}+${Y}, client area at $CLIENT_X,$CLIENT_Y"
    # No button shows its hover picture.
    xdotool mousemove 2 2 || fail "xdotool mousemove failed"
    SHOT="$E2E_ROOT/idle-$scale.png"
    still_screenshot "$SHOT" "$CLIENT_X" "$CLIENT_Y" "$CLIENT_W" "$CLIENT_H"
    keep_artifact "$SHOT" "high_dpi-idle-$scale.png"
    for control in "${CONTROLS[@]}"; do
        # shellcheck disable=SC2086 # the table's words
        set -- $control
        [[ $scale == 1 && $1 == staff ]] && continue
        check_control "$SHOT" "$scale" "$@"
    done
    e2e_stop_pid "$NOTARA_PID"
    e2e_stop_pid "$XVFB_PID"
done
echo "e2e_high_dpi: all checks passed"
