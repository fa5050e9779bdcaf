# Sourced by the build scripts. A build step runs with its output kept in a log file; the
# user sees an account of it instead of every compile line: the result, the log's path
# and, when something went wrong, the compiler's and linker's own messages.

# The lines that only report progress; whatever else a build prints is worth reading.
kvnb_progress_pattern='^(-- |\[ *[0-9]+%\] |make(\[[0-9]+\])?: (Entering|Leaving|Nothing to be done)|Scanning dependencies|Consolidate compiler generated dependencies)'

# kvnb_logged LOG COMMAND...: runs COMMAND with its output appended to LOG. On a terminal
# one line shows the build's progress meanwhile.
kvnb_logged()
{
    local log=$1
    shift

    if [ ! -t 1 ]; then
        "$@" >> "$log" 2>&1
        return
    fi

    "$@" >> "$log" 2>&1 &
    local pid=$! status=0 percent
    trap 'kill "$pid" 2>/dev/null' INT TERM

    while kill -0 "$pid" 2>/dev/null; do
        percent=$(grep -o '^\[ *[0-9]*%\]' "$log" 2>/dev/null | tail -n 1 || true)
        printf '\r  %s ' "${percent:-...}"
        sleep 1
    done

    wait "$pid" || status=$?
    trap - INT TERM
    printf '\r\033[K'
    return "$status"
}

# kvnb_messages LOG [MAX]: the lines of LOG that are not progress, at most MAX (default 150).
kvnb_messages()
{
    local log=$1 max=${2:-150} total
    total=$(grep -Evc "$kvnb_progress_pattern" "$log" || true)
    grep -Ev "$kvnb_progress_pattern" "$log" | head -n "$max" || true

    if [ "$total" -gt "$max" ]; then
        echo "... $((total - max)) more lines in $log"
    fi
}

# kvnb_failed_tests LOG: from ctest's output with --output-on-failure, each failed test's
# result line and what went wrong in it: the failed test cases with their messages, and
# whatever else the program printed (a crash, an assertion), without the cases that passed.
kvnb_failed_tests()
{
    awk -v max=300 '
        function emit (text) { if (shown++ < max) print text; else if (shown == max + 1) print "... more in the log" }
        function flush () { if (running) emit (pending); running = 0; pending = "" }
        /^ *[0-9]+\/[0-9]+ +Test +#/ { flush(); failed = /\*\*\*|Not Run/; if (failed) emit ($0); next }
        /^ *Start +[0-9]+: / { flush(); failed = 0; next }
        !failed { next }
        /^\[ RUN      \]/ { flush(); running = 1; pending = $0; next }
        running && /^\[       OK \]/ { running = 0; pending = ""; next }
        running && /^\[  FAILED  \]/ { pending = pending "\n" $0; flush(); next }
        running { pending = pending "\n" $0; next }
        /^\[(----------|==========|  PASSED  )\]|^Running main\(\) from|^$/ { next }
        { emit ($0) }
        END { flush() }
    ' "$1"
}

# kvnb_duration SECONDS: "3 min 12 s" or "48 s".
kvnb_duration()
{
    if [ "$1" -ge 60 ]; then
        echo "$(($1 / 60)) min $(($1 % 60)) s"
    else
        echo "$1 s"
    fi
}

# kvnb_build_quietly LABEL BUILD_DIR LOG CONFIGURE_ARGS -- BUILD_ARGS: configures and builds
# BUILD_DIR with everything in LOG, then says how it went. Fails when either step fails,
# after printing the errors.
kvnb_build_quietly()
{
    local label=$1 build_dir=$2 log=$3
    shift 3
    local configure=() build=()

    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        configure+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    build=("$@")

    mkdir -p "$build_dir"
    : > "$log"
    echo "$label: building in $build_dir (full log: $log)"

    local start=$SECONDS
    if ! kvnb_logged "$log" cmake -S . -B "$build_dir" "${configure[@]}"; then
        echo "$label: configuring failed:" >&2
        kvnb_messages "$log" >&2
        echo "$label: configuring failed (full log: $log)" >&2
        return 1
    fi

    # A warning of the project's own CMake code says something about this build.
    if grep -Eq '^CMake (Warning|Deprecation Warning)' "$log"; then
        kvnb_messages "$log" 40
    fi

    if ! kvnb_logged "$log" cmake --build "$build_dir" "${build[@]}"; then
        echo "$label: the build failed:" >&2
        kvnb_messages "$log" >&2
        echo "$label: the build failed after $(kvnb_duration $((SECONDS - start))) (full log: $log)" >&2
        return 1
    fi

    local compiled warnings
    compiled=$(grep -Ec '^\[ *[0-9]+%\] Building (C|CXX) object' "$log" || true)
    warnings=$(grep -c 'warning:' "$log" || true)

    if [ "$warnings" -gt 0 ]; then
        kvnb_messages "$log"
    fi

    echo "$label: built in $(kvnb_duration $((SECONDS - start))): $compiled files compiled, $warnings warnings"
}
