# Sourced by ./run and ./test: installs the missing Debian packages (idempotent)
# and configures the build folder.
tesmar_install_packages() {
    local root list missing=()
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    mapfile -t list < <(grep -v '^#' "$root/scripts/packages.txt" | grep -v '^$')
    for pkg in "${list[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

tesmar_configure() {
    local build_dir="$1" type="$2"
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
}

# Every tracked C and C++ source formatted as the root .clang-format says.
tesmar_check_format() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    if ! git -C "$root" ls-files -z -- '*.cpp' '*.h' '*.c' \
        | (cd "$root" && xargs -0 clang-format --dry-run -Werror); then
        echo "format check failed: run clang-format -i on the files above" >&2
        return 1
    fi
}

# Runs every test program of the build folder (or only those named after it) once whole
# with a random case order (the seed is printed, --gtest_random_seed=N repeats it), all
# programs side by side. A program fails when it fails a case, stops, or its output holds
# a sanitizer's report (of itself or of a program it starts).
tesmar_run_shuffled() {
    local build_dir="$1" bin name pids=() names=() failed=0 log seed=$((RANDOM % 99999 + 1))
    shift
    log="$build_dir/shuffled"
    mkdir -p "$log"
    for bin in "$build_dir"/tests/*/tests_*; do
        [ -x "$bin" ] && [ -f "$bin" ] || continue
        name="$(basename "$bin")"
        [ $# -eq 0 ] || [[ " $* " == *" $name "* ]] || continue
        names+=("$name")
        "$bin" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$log/$name.txt" 2>&1 &
        pids+=($!)
    done
    for i in "${!pids[@]}"; do
        if wait "${pids[$i]}" && ! tesmar_sanitizer_report "$log/${names[$i]}.txt"; then
            echo "shuffled ${names[$i]}: passed (seed $seed)"
        else
            echo "shuffled ${names[$i]}: FAILED with --gtest_random_seed=$seed, output follows" >&2
            tail -n 60 "$log/${names[$i]}.txt" >&2
            failed=1
        fi
    done
    return $failed
}

# True when a program's output holds a report of AddressSanitizer, LeakSanitizer or
# UndefinedBehaviorSanitizer.
tesmar_sanitizer_report() {
    grep -q -E '^(==[0-9]+==ERROR: (Address|Leak)Sanitizer|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer)|: runtime error: ' "$1"
}

# The sanitized build in a folder of its own: configures it and builds the test programs
# named (every target when none is named).
tesmar_build_sanitized() {
    local build_dir="$1"
    shift
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMAR_SANITIZE=ON >/dev/null
    if [ $# -eq 0 ]; then
        cmake --build "$build_dir"
    else
        cmake --build "$build_dir" --target "$@"
    fi
}

# Runs one phase of a script and keeps its wall time for tesmar_phase_table; a failing
# phase prints the table so far before the script stops.
TESMAR_PHASES=()
tesmar_phase() {
    local name="$1" start rc=0
    shift
    start=$(date +%s)
    "$@" || rc=$?
    TESMAR_PHASES+=("$name $(($(date +%s) - start))")
    if [ $rc -ne 0 ]; then
        echo "phase $name failed (exit $rc)" >&2
        tesmar_phase_table >&2
        return $rc
    fi
}

tesmar_phase_table() {
    local row total=0
    echo "phase        seconds"
    for row in "${TESMAR_PHASES[@]}"; do
        printf '%-12s %7s\n' ${row}
        total=$((total + ${row##* }))
    done
    printf '%-12s %7s\n' total "$total"
}
