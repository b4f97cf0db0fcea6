#!/usr/bin/env bash
# Installs the Debian package into a temporary root (dpkg -x, nothing system-wide) and
# starts the installed launcher as the ordinary user "nobody", the window on the offscreen
# platform: the user gets a writable tree of their own and the window starts and closes
# there; a second start keeps the user's files and renews a stale program copy; an
# unwritable data home gives a clear error.
#   launcher_starts.sh DEB
set -euo pipefail
deb=$1

skip() {
    echo "SKIP: $*"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "starting the launcher as another user (setpriv) needs root"
command -v setpriv >/dev/null || skip "setpriv (util-linux) is not installed"
if ! id nobody >/dev/null 2>&1 || ! getent group nogroup >/dev/null; then
    skip "there is no user nobody or no group nogroup"
fi

tmp=$(mktemp -d /tmp/velmora-launcher.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
root=$tmp/root
dpkg-deb -x "$deb" "$root"
home=$tmp/home
mkdir -p "$home/run"
chmod 700 "$home/run"
chown -R nobody:nogroup "$home"
installed_program=$root/usr/lib/velmora/bin/velmora
installed_skin=$root/usr/share/velmora/skin.qss

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# start_window NAME [VAR=VALUE...]: the launcher as nobody with only these variables set;
# leaves its exit code in $status and its output in $tmp/NAME.log.
start_window() {
    local name=$1
    shift
    status=0
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
        "$@" timeout --kill-after=5 60 \
        setpriv --reuid=nobody --regid=nogroup --clear-groups \
        "$root/usr/bin/velmora" --quit-after 1500 >"$tmp/$name.log" 2>&1 || status=$?
}

# check_tree TREE: the user's own tree after a start.
check_tree() {
    local tree=$1 dir
    for dir in bin config data picture; do
        [[ -d $tree/$dir && $(stat -c %U "$tree/$dir") == nobody ]] ||
            fail "$tree/$dir missing or not the user's"
    done
    [[ -f $tree/bin/velmora && ! -L $tree/bin/velmora ]] || fail "$tree/bin/velmora is no program copy"
    cmp -s "$installed_program" "$tree/bin/velmora" || fail "$tree/bin/velmora differs from the installed program"
    [[ -f $tree/config/Config.ini ]] || fail "the window wrote no $tree/config/Config.ini"
    # The default recording folder lies beside the program copy's folder.
    grep -qx "PATH=$tree/data" "$tree/config/Config.ini" ||
        fail "the recording folder is not $tree/data: $(grep PATH= "$tree/config/Config.ini" || true)"
}

expect_started() {
    local name=$1
    ((status == 0)) || { fail "$name: the launcher ended with $status"; cat "$tmp/$name.log" >&2; }
}

# First start with an XDG data home: the tree is created there with the default skin.
tree=$home/xdg/velmora
start_window first XDG_DATA_HOME="$home/xdg"
expect_started first
check_tree "$tree"
cmp -s "$installed_skin" "$tree/config/skin.qss" || fail "the default skin was not copied"

# Second start: the skin the user changed stays, a stale program copy is renewed.
echo "/* the user's own */" >>"$tree/config/skin.qss"
cp "$tree/config/skin.qss" "$tmp/user-skin.qss"
echo "stale" >"$tree/bin/velmora"
start_window second XDG_DATA_HOME="$home/xdg"
expect_started second
check_tree "$tree"
cmp -s "$tmp/user-skin.qss" "$tree/config/skin.qss" || fail "the user's skin was replaced"

# No usable XDG_DATA_HOME (a relative one is ignored): the tree goes under ~/.local/share.
start_window default XDG_DATA_HOME=relative/path
expect_started default
check_tree "$home/.local/share/velmora"

# A data home the user cannot write: a clear message, no window.
start_window unwritable XDG_DATA_HOME="$root"
((status != 0)) || fail "unwritable data home: the launcher ended with 0"
grep -q "velmora: cannot create the folders of $root/velmora" "$tmp/unwritable.log" ||
    { fail "unwritable data home: no clear message"; cat "$tmp/unwritable.log" >&2; }

((failures == 0)) || exit 1
echo "launcher: three starts as nobody, each in the user's own tree"
