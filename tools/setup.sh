#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine (as root), builds, and then:
#   run    runs the main job: the player on the demo show the build makes (on a virtual
#          display, with its trace, when there is no display)
#   test   runs every test, then the core tests and the playlist reader's fuzzer under
#          AddressSanitizer and UndefinedBehaviorSanitizer; some run under ru_RU.UTF-8, which
#          every mode generates when it is missing
#   bench  runs the benchmarks and prints their figures
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
jobs=$(nproc)

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins fonts-dejavu-core libgtest-dev libgmock-dev
          libbenchmark-dev clang libclang-rt-14-dev locales
          libavformat-dev libavcodec-dev libavutil-dev ffmpeg libmpv-dev libxcb1-dev
          libqt6opengl6-dev xvfb xauth libgl1-mesa-dri
          icewm x11-utils xdotool qt6-translations-l10n fonts-dejavu-extra rsync
          libxcb-screensaver0-dev libxcb-dpms0-dev x11-xserver-utils dbus-daemon)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# The operators' desktops run a comma-decimal locale; the tests switch to it to prove that no
# number in a file or a command depends on the process locale. Enabled in /etc/locale.gen
# rather than only compiled, so a later locale-gen (a locales upgrade) keeps it.
ensure_locale() {
    # No grep -q: it would stop reading early, and pipefail would count locale's SIGPIPE.
    locale -a 2>/dev/null | grep -x 'ru_RU\.utf8' >/dev/null && return
    echo "Generating the ru_RU.UTF-8 locale"
    if grep -q '^# *ru_RU\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
    fi
    locale-gen >/dev/null
}

build_main() {
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$jobs"
}

build_sanitized() {
    cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DSEANSOR_SANITIZE=ON -DSEANSOR_FUZZ=ON -DSEANSOR_CORE_ONLY=ON >/dev/null
    cmake --build build-san -j "$jobs"
}

# The prepare benchmark weighs the player's CPU against the mpv program playing the same file.
if [[ $mode == bench ]]; then
    packages+=(mpv)
fi

install_missing
ensure_locale
case "$mode" in
run)
    build_main
    if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
        exec ./build/bin/seansor --play build/demo/demo.apl
    fi
    runtime=$(mktemp -d)
    export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb
    echo "No display: the show runs on a virtual one; Ctrl+C ends it."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/bin/seansor --play build/demo/demo.apl --trace
    ;;
test)
    build_main
    build_sanitized
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-san --output-on-failure -j "$jobs"
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
bench)
    build_main
    ./build/bin/seansor-bench
    bench/cli-format.sh build/bin
    ./build/bin/seansor-probe-bench
    runtime=$(mktemp -d)
    for b in "accuracy 20" "cuts 20" "memory 2000 200" "prepare" "report"; do
        echo "== seansor-show-bench $b"
        # shellcheck disable=SC2086
        XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
            ./build/bin/seansor-show-bench $b 2>/dev/null
    done
    echo "== seansor-mainform-bench"
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen ./build/bin/seansor-mainform-bench 2>/dev/null
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
        ./build/bin/seansor-mainform-bench video 2>/dev/null
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
        ./build/bin/seansor-mainform-bench addfiles 2>/dev/null
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
        ./build/bin/seansor-mainform-bench reload 2>/dev/null
    XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen ./build/bin/seansor-mainform-bench watch 2>/dev/null
    bench/demo-run.sh build/bin build/demo/demo.apl "${SEANSOR_DEMO_MINUTES:-10}"
    echo "== outage run"
    bench/outage-run.sh build/bin build/demo
    ;;
*)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
