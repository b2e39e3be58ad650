#!/usr/bin/env bash
# Makes the demo show in OUTDIR: three loop clips of distinct colours that count their
# seconds, a clip that is scheduled every minute at second 30, and demo.apl naming them.
set -euo pipefail
out=${1:?usage: make-demo.sh OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

# One clip: colour, caption shown on it, seconds, file.
clip() {
    local colour=$1 text=$2 seconds=$3 file=$4
    ffmpeg -nostdin -v error -y \
        -f lavfi -i "color=c=$colour:size=640x360:rate=25:duration=$seconds" \
        -f lavfi -i "anullsrc=channel_layout=stereo:sample_rate=44100" \
        -vf "drawtext=fontfile=$font:fontcolor=white:fontsize=48:x=(w-tw)/2:y=h/3-th:text='$text',drawtext=fontfile=$font:fontcolor=white:fontsize=96:x=(w-tw)/2:y=h/2:text='%{eif\:t+1\:d}'" \
        -t "$seconds" -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest \
        "$out/$file.tmp.mp4"
    mv "$out/$file.tmp.mp4" "$out/$file"
}

# A string in the playlist's notation: printable ASCII in quotes, anything else as #code.
apl_string() {
    local s=$1 result="" quoted=0 c code i
    for ((i = 0; i < ${#s}; i++)); do
        c=${s:i:1}
        printf -v code '%d' "'$c"
        if ((code >= 32 && code < 127)); then
            ((quoted)) || { result+="'"; quoted=1; }
            if [[ $c == "'" ]]; then result+="''"; else result+=$c; fi
        else
            ((quoted)) && { result+="'"; quoted=0; }
            result+="#$code"
        fi
    done
    ((quoted)) && result+="'"
    [[ -n $result ]] || result="''"
    printf '%s' "$result"
}

export LC_ALL=C.UTF-8
clip red 'Красный' 6 loop-red.mp4
clip green 'Зелёный' 6 loop-green.mp4
clip blue 'Синий' 6 loop-blue.mp4
clip orange 'По расписанию' 5 scheduled.mp4

# Lengths as fractions of a day: 6 s and 5 s.
six=0.000069444444444444
five=0.000057870370370370
item() { # active caption file schedule firstRun repCount interval duration
    cat <<ITEM
    item
      Active = $1
      Caption = $(apl_string "$2")
      FileName = $(apl_string "$out/$3")
      Schedule = $4
      FirstRun = $5
      RepCount = $6
      Interval = $7
      Duration = $8
    end
ITEM
}
{
    echo "object TPlayList"
    echo "  AVIList = <"
    item True 'Красный' loop-red.mp4 False 0 0 0 $six
    item True 'Зелёный' loop-green.mp4 False 0 0 0 $six
    item True 'Синий' loop-blue.mp4 False 0 0 0 $six
    # Every minute at second 30: 00:00:30 to 11:59:30, then 12:00:30 to 23:59:30.
    item True 'По расписанию' scheduled.mp4 True 0.000347222222222222 720 1 $five
    item True 'По расписанию' scheduled.mp4 True 0.500347222222222222 720 1 $five
    echo "  >"
    echo "end"
} >"$out/demo.apl.tmp"
mv "$out/demo.apl.tmp" "$out/demo.apl"
