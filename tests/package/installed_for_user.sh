#!/usr/bin/env bash
# Installs the Debian package with dpkg into a fresh root (a dpkg database of its own,
# nothing system-wide; the libraries it depends on are this machine's) and starts the
# installed programs as the ordinary user "nobody" with an empty home:
#   - --version of the three programs and the window's --help work without a display and
#     leave the home empty;
#   - the first start keeps the settings in $XDG_CONFIG_HOME/velmora (or ~/.config/velmora)
#     and copies nothing of the program into the home;
#   - a recording from the installed velmora-sim lands in ~/Velmora/data;
#   - the earlier launcher's per-user tree is taken over once, nothing lost;
#   - the manual pages open with man -l.
#   installed_for_user.sh DEB VERSION
set -euo pipefail
deb=$1 version=$2

skip() {
    echo "SKIP: $*"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "installing with dpkg and starting programs as another user needs root"
command -v setpriv >/dev/null || skip "setpriv (util-linux) is not installed"
if ! id nobody >/dev/null 2>&1 || ! getent group nogroup >/dev/null; then
    skip "there is no user nobody or no group nogroup"
fi

tmp=$(mktemp -d /tmp/velmora-installed.XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
chmod 755 "$tmp"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The package installed by dpkg into a root of its own.
root=$tmp/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
if ! dpkg --root="$root" --log=/dev/null --force-depends -i "$deb" >"$tmp/dpkg.log" 2>&1; then
    cat "$tmp/dpkg.log" >&2
    echo "FAIL: dpkg could not install $deb into $root" >&2
    exit 1
fi
[[ $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status} ${Version}' velmora) == \
    "install ok installed $version" ]] || fail "dpkg does not list velmora $version as installed"
bin=$root/usr/bin

# as_user HOME LOG [VAR=VALUE...] PROGRAM ARGS...: runs as nobody with only these variables
# (no display unless QT_QPA_PLATFORM is given); exit code in $status.
as_user() {
    local home=$1 log=$2
    shift 2
    status=0
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$tmp/run" LC_ALL=C.UTF-8 \
        timeout --kill-after=5 60 setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env "$@" >"$log" 2>&1 || status=$?
}
new_home() {
    mkdir -p "$1"
    chown nobody:nogroup "$1"
}
mkdir -p "$tmp/run"
chmod 700 "$tmp/run"
chown nobody:nogroup "$tmp/run"

# No display, no file: the versions and the help.
home=$tmp/home-plain
new_home "$home"
for program in velmora velmora-cli velmora-sim; do
    as_user "$home" "$tmp/$program-version.log" "$bin/$program" --version
    [[ $status -eq 0 && $(cat "$tmp/$program-version.log") == "$program $version" ]] ||
        fail "installed $program --version: $status, $(cat "$tmp/$program-version.log")"
done
as_user "$home" "$tmp/help.log" "$bin/velmora" --help
((status == 0)) && grep -q -- '--record-after' "$tmp/help.log" ||
    fail "installed velmora --help without a display: $status, $(head -3 "$tmp/help.log")"
[[ -z $(find "$home" -mindepth 1) ]] || fail "--version or --help wrote into the home: $(find "$home" -mindepth 1)"

# check_home HOME: nothing of the program in the home, no tree of the earlier launcher.
check_home() {
    local home=$1 file
    while IFS= read -r file; do
        if [[ -x $file ]] || file -b "$file" | grep -q '^ELF'; then
            fail "a program in the home: $file"
        fi
    done < <(find "$home" -type f)
    [[ ! -e $home/.local/share/velmora ]] || fail "$home/.local/share/velmora was made"
}

# First start, with XDG_CONFIG_HOME: the settings are made there, the picture folder in ~/Velmora.
home=$tmp/home-first
new_home "$home"
as_user "$home" "$tmp/first.log" QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/xdg-config" \
    "$bin/velmora" --quit-after 1500
((status == 0)) || { fail "first start ended with $status"; cat "$tmp/first.log" >&2; }
settings=$home/xdg-config/velmora/Config.ini
[[ -f $settings && $(stat -c %U "$settings") == nobody ]] || fail "no settings of the user's at $settings"
grep -qx "PATH=$home/Velmora/data" "$settings" ||
    fail "the default recording folder is not ~/Velmora/data: $(grep PATH= "$settings" || true)"
[[ -d $home/Velmora/picture ]] || fail "no ~/Velmora/picture"
[[ ! -e $home/.config ]] || fail "~/.config was made although XDG_CONFIG_HOME is set"
check_home "$home"

# A recording from the installed virtual sensor lands in ~/Velmora/data.
home=$tmp/home-record
new_home "$home"
mkdir -p "$tmp/link" "$home/.config/velmora"
chown nobody:nogroup "$tmp/link"
cat >"$home/.config/velmora/Config.ini" <<INI
[Config]
LANGUAGE=EN
MODEL=VT5300
PROTOCOL=1
ADDR=1
COM=1
BAUD=2
PARITY=0
[Ports]
COM1=$tmp/link/sensor
INI
chown -R nobody:nogroup "$home/.config"
env -i PATH=/usr/bin:/bin setpriv --reuid=nobody --regid=nogroup --clear-groups \
    "$bin/velmora-sim" --link "$tmp/link/sensor" --protocol Modbus03 --model VT5300 --address 1 \
    --mode auto --rate 100 --log "$tmp/link/sim.log" &
pids+=($!)
for _ in $(seq 100); do [[ -e $tmp/link/sensor ]] && break; sleep 0.05; done
as_user "$home" "$tmp/record.log" QT_QPA_PLATFORM=offscreen \
    "$bin/velmora" --record-after 500 --stop-record-after 2500 --quit-after 3000
((status == 0)) || { fail "the recording start ended with $status"; cat "$tmp/record.log" >&2; }
recordings=("$home"/Velmora/data/VT5300_*.csv)
if [[ -f ${recordings[0]} ]]; then
    rows=$(grep -vc '^xAcc' "${recordings[0]}" || true)
    ((rows >= 20)) || fail "the recording ${recordings[0]} holds $rows rows"
else
    fail "no recording in ~/Velmora/data: $(ls -R "$home" 2>&1 | head -20)"
fi
check_home "$home"

# The earlier launcher's tree: taken over at the first start, left alone at the next.
home=$tmp/home-earlier
tree=$home/.local/share/velmora
mkdir -p "$tree/bin" "$tree/config" "$tree/data" "$tree/picture"
cp "$bin/velmora" "$tree/bin/velmora"
printf '[Config]\nLANGUAGE=EN\nMODEL=VT5400\nPATH=%s\n' "$tree/data" >"$tree/config/Config.ini"
{ cat "$root/usr/share/velmora/skin.qss"; echo "/* the user's own */"; } >"$tree/config/skin.qss"
echo "recorded earlier" >"$tree/data/VT5400_20260101120000.csv"
echo "a picture" >"$tree/picture/VT5400_Wave_shape_20260101120000.png"
chown -R nobody:nogroup "$home"
as_user "$home" "$tmp/earlier.log" QT_QPA_PLATFORM=offscreen "$bin/velmora" --quit-after 1500
((status == 0)) || { fail "the start with an earlier tree ended with $status"; cat "$tmp/earlier.log" >&2; }
grep -q "velmora: settings taken over from $tree/config/Config.ini" "$tmp/earlier.log" ||
    fail "the takeover is not said: $(cat "$tmp/earlier.log")"
settings=$home/.config/velmora/Config.ini
grep -qx "MODEL=VT5400" "$settings" || fail "the earlier settings were not taken over"
grep -qx "PATH=$home/Velmora/data" "$settings" || fail "PATH does not follow the recordings"
[[ $(cat "$home/Velmora/data/VT5400_20260101120000.csv" 2>/dev/null) == "recorded earlier" ]] ||
    fail "the earlier recording is not in ~/Velmora/data"
[[ -f $home/Velmora/picture/VT5400_Wave_shape_20260101120000.png ]] ||
    fail "the earlier picture is not in ~/Velmora/picture"
tail -n1 "$home/.config/velmora/skin.qss" | grep -q "the user's own" || fail "the user's skin was not kept"
[[ ! -e $tree/bin/velmora ]] || fail "the earlier program copy is still there"
as_user "$home" "$tmp/earlier-again.log" QT_QPA_PLATFORM=offscreen "$bin/velmora" --quit-after 1000
! grep -q "taken over" "$tmp/earlier-again.log" || fail "the tree was taken over a second time"
grep -qx "MODEL=VT5400" "$settings" || fail "the second start lost the settings"

# The manual pages open.
for program in velmora velmora-cli velmora-sim; do
    page=$root/usr/share/man/man1/$program.1.gz
    if ! LC_ALL=C MANWIDTH=100 man -l -P cat "$page" >"$tmp/$program.man" 2>"$tmp/$program.man.err"; then
        fail "man -l $page: $(cat "$tmp/$program.man.err")"
    fi
done
grep -q -- '--quit-after' "$tmp/velmora.man" && grep -q 'XDG_CONFIG_HOME' "$tmp/velmora.man" ||
    fail "the manual page of velmora lacks its options or FILES"
grep -q 'scan' "$tmp/velmora-cli.man" || fail "the manual page of velmora-cli lacks its commands"
grep -q -- '--link' "$tmp/velmora-sim.man" || fail "the manual page of velmora-sim lacks its options"

((failures == 0)) || exit 1
echo "installed with dpkg; versions, settings, a recording of $rows rows, the takeover and the manual pages as nobody"
