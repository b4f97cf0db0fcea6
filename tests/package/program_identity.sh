#!/usr/bin/env bash
# One name and one version: each program's --version says "<program> VERSION"; the
# window's --help and --version work without a display and create no file (run in a tree
# of their own with an empty home); a wrong option is refused in the program's name.
#   program_identity.sh VERSION VELMORA VELMORA_CLI VELMORA_SIM
set -euo pipefail
version=$1 velmora=$2 cli=$3 sim=$4

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

tmp=$(mktemp -d /tmp/velmora-identity.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tree/bin" "$tmp/home"

# run NAME PROGRAM ARGS...: in the tree's bin/ with an empty home and no display; leaves
# the exit code in $status, the output in $tmp/NAME.out and $tmp/NAME.err.
run() {
    local name=$1
    shift
    status=0
    (cd "$tmp/tree/bin" &&
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
            HOME="$tmp/home" timeout 20 "$@") >"$tmp/$name.out" 2>"$tmp/$name.err" || status=$?
}

for program in "$velmora" "$cli" "$sim"; do
    name=$(basename "$program")
    run "$name-version" "$program" --version
    ((status == 0)) || fail "$name --version ended with $status: $(cat "$tmp/$name-version.err")"
    [[ $(cat "$tmp/$name-version.out") == "$name $version" ]] ||
        fail "$name --version says \"$(cat "$tmp/$name-version.out")\", not \"$name $version\""
done

run help "$velmora" --help
((status == 0)) || fail "velmora --help without a display ended with $status: $(cat "$tmp/help.err")"
grep -q '^Usage: .*velmora \[options\]' "$tmp/help.out" || fail "velmora --help shows no usage line"
grep -q -- '--quit-after <MS>' "$tmp/help.out" || fail "velmora --help lists no --quit-after"

created=$(find "$tmp/tree" "$tmp/home" -mindepth 1 ! -path "$tmp/tree/bin")
[[ -z $created ]] || fail "--help and --version created files: $created"

# A wrong option is refused by the window's own name, before any window.
run unknown env QT_QPA_PLATFORM=offscreen "$velmora" --bogus
((status == 1)) || fail "velmora --bogus ended with $status"
grep -qx "velmora: Unknown option 'bogus'." "$tmp/unknown.err" ||
    fail "velmora --bogus says: $(cat "$tmp/unknown.err")"

((failures == 0)) || exit 1
echo "velmora, velmora-cli and velmora-sim $version; help and version without a display or a file"
