# What bench/compare_peer and bench/compare_peer_kinds share: the processor line, medians, the
# peer run with the random() counter preloaded, and the call site of the peer's target choices.
# Sourced, with $peer, $shim and $work set by the caller.

# "processor: <model> (family F, model M); flags: <avx2 avx512f as present>"
processor_line() {
    local name family model isa
    name=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
    family=$(grep -m1 '^cpu family' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')
    model=$(grep -m1 '^model[[:space:]]*:' /proc/cpuinfo | cut -d: -f2 | tr -d ' ')
    isa=$(grep -m1 '^flags' /proc/cpuinfo | grep -ow 'avx2\|avx512f' | sort -u | tr '\n' ' ')
    echo "processor: $name (family $family, model $model); flags: ${isa:-none}"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The peer on a task file with the counter preloaded, the counter's report in $work/calls; a
# command after the two arguments (taskset) runs the peer: peer_counted TASK BATTLES [COMMAND...]
peer_counted() {
    local task=$1 battles=$2
    shift 2
    rm -f "$work/calls"
    LD_PRELOAD=$(realpath "$shim") RANDOM_COUNT_FILE=$work/calls "$@" "$peer" -i "$task" \
        -s "$battles" -f 0
}
# The calls of one site in a librandom_count.so report ("<object>+<offset> <calls>" lines).
site_calls() { awk -v site="$1" '$1 == site { n += $2 } END { print n + 0 }' "$2"; }
all_calls() { awk '{ n += $2 } END { print n + 0 }' "$1"; }

# Sets target_site to the peer's call site of the target choices, one call a shot: the only site
# of a battle of 1 000 fighters against a lone dome, which makes exactly 6 006 calls (1 001 shots
# a round for six rounds). Then checks that its other draws come from other sites: 1 fighter
# against 1 cargo ship, each firing once a round, make two target choices a round; from the third
# hit on the ship is damaged enough that each hit on it needs an explosion test, until it is
# destroyed or the sixth round is over (13 calls for 10 shots when it falls in the fifth round).
find_target_site() {
    printf 'attacker\n\tLight Fighter = 1000\n\ndefender\n\tLarge Shield Dome = 1\n' >"$work/dome.txt"
    peer_counted "$work/dome.txt" 1 >/dev/null
    if [[ $(wc -l <"$work/calls") -ne 1 || $(all_calls "$work/calls") -ne 6006 ]]; then
        echo "1 000 fighters against a lone dome should make 6 006 random() calls at one site;" \
            "the peer made:" >&2
        cat "$work/calls" >&2
        return 1
    fi
    target_site=$(awk '{ print $1 }' "$work/calls")
    printf 'attacker\n\tattack = 20\n\tshield = 0\n\tarmory = 0\n\n\tLight Fighter = 1\n\n' \
        >"$work/cargo.txt"
    printf 'defender\n\tattack = 0\n\tshield = 0\n\tarmory = 0\n\n\tLarge Cargo = 1\n' \
        >>"$work/cargo.txt"
    peer_counted "$work/cargo.txt" 1 >"$work/out"
    local r choices
    r=$(awk '/^Rounds:/ { gsub(/[(),]/, " "); print $3 }' "$work/out")
    choices=$(site_calls "$target_site" "$work/calls")
    if [[ $choices -ne $((2 * r)) || $(all_calls "$work/calls") -ne $((3 * r - 2)) ]]; then
        echo "1 fighter against 1 cargo ship over $r rounds should make $((2 * r)) target" \
            "choices and $((3 * r - 2)) calls; the peer made:" >&2
        cat "$work/calls" >&2
        return 1
    fi
}
