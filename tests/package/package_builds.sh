#!/usr/bin/env bash
# Builds the Debian package with CPack into OUT_DIR (as OUT_DIR/velmora.deb) and checks
# what it declares and holds: the runtime packages it depends on, the three programs,
# the launcher's program and skin, a valid desktop entry with its icon in every size,
# and the copyright file.
#   package_builds.sh CPACK_CONFIG OUT_DIR
set -euo pipefail
config=$1
out=$2

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$out"
mkdir -p "$out"
if ! cpack --config "$config" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
debs=("$out"/velmora_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no single velmora_*.deb" >&2; exit 1; }
mv "${debs[0]}" "$out/velmora.deb"
deb=$out/velmora.deb

[[ $(dpkg-deb -f "$deb" Package) == velmora ]] || fail "the package is not named velmora"
depends=$(dpkg-deb -f "$deb" Depends)
for runtime in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqcustomplot2.1-qt6; do
    grep -Eq "(^|, )$runtime( |,|$)" <<<"$depends" || fail "Depends lacks $runtime: $depends"
done

root=$out/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/velmora usr/bin/velmora-cli usr/bin/velmora-sim usr/lib/velmora/bin/velmora; do
    [[ -f $root/$file && -x $root/$file ]] || fail "$file missing or not executable"
done
[[ -f $root/usr/share/velmora/skin.qss ]] || fail "the default skin is missing"

desktop=$root/usr/share/applications/velmora.desktop
if [[ -f $desktop ]]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects velmora.desktop"
    grep -qx 'Exec=velmora --open %F' "$desktop" || fail "the desktop entry does not start velmora"
    grep -qx 'MimeType=text/csv;' "$desktop" || fail "the desktop entry does not open CSV files"
    grep -qx 'Icon=velmora' "$desktop" || fail "the desktop entry does not name the icon velmora"
else
    fail "usr/share/applications/velmora.desktop missing"
fi
icons=$root/usr/share/icons/hicolor
for size in 16 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/velmora.png
    file -b "$png" | grep -q "PNG image data, $size x $size," ||
        fail "${png#"$root"/} is not a $size px PNG"
done
[[ -f $icons/scalable/apps/velmora.svg ]] || fail "the scalable icon is missing"

copyright=$root/usr/share/doc/velmora/copyright
if [[ -f $copyright ]]; then
    head -n1 "$copyright" | grep -q '^Format: .*copyright-format/1.0' ||
        fail "copyright is not in the machine-readable format"
    grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' "$copyright" ||
        fail "copyright names no SPDX licence"
else
    fail "usr/share/doc/velmora/copyright missing"
fi

((failures == 0)) || exit 1
echo "package: $deb ($(stat -c %s "$deb") bytes), Depends: $depends"
