#!/usr/bin/env bash
# Builds the Debian package with CPack into OUT_DIR (as OUT_DIR/velmora.deb) and checks
# what it declares and holds: its version, the runtime packages it depends on, the three
# programs built with Debian's hardening, the default skin, the manual pages, the Debian
# changelog, a valid desktop entry and AppStream metadata, the icon in every size and the
# copyright file; then lintian finds neither an error nor a warning.
# A build that names no maintainer gets the test's own, an address that cannot exist.
#   package_builds.sh CPACK_CONFIG OUT_DIR VERSION
set -euo pipefail
config=$1 out=$2 version=$3

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

rm -rf "$out"
mkdir -p "$out"
if ! DEBFULLNAME="Velmora package test" DEBEMAIL="package-test@velmora.invalid" \
    cpack --config "$config" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
fi
debs=("$out"/velmora_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "FAIL: no single velmora_*.deb" >&2; exit 1; }
mv "${debs[0]}" "$out/velmora.deb"
deb=$out/velmora.deb

[[ $(dpkg-deb -f "$deb" Package) == velmora ]] || fail "the package is not named velmora"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
    fail "the package's version is $(dpkg-deb -f "$deb" Version), not the project's $version"
depends=$(dpkg-deb -f "$deb" Depends)
for runtime in libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqcustomplot2.1-qt6; do
    grep -Eq "(^|, )$runtime( |,|$)" <<<"$depends" || fail "Depends lacks $runtime: $depends"
done

root=$out/root
dpkg-deb -x "$deb" "$root"
for program in velmora velmora-cli velmora-sim; do
    file=$root/usr/bin/$program
    if [[ ! -x $file ]] || ! file -b "$file" | grep -q '^ELF'; then
        fail "usr/bin/$program missing or not a program"
        continue
    fi
    # Debian's hardening: full RELRO (read-only relocations bound at start), the stack
    # protector and fortified functions.
    # (Read whole first: grep -q ending a pipe early would fail it under pipefail.)
    headers=$(readelf -lW "$file") dynamic=$(readelf -dW "$file") symbols=$(readelf --dyn-syms -W "$file")
    grep -q GNU_RELRO <<<"$headers" || fail "$program has no RELRO"
    grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || fail "$program is not bound at start"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    grep -Eq '__[a-z_]+_chk@' <<<"$symbols" || fail "$program uses no fortified function"
done
[[ ! -e $root/usr/lib/velmora ]] || fail "usr/lib/velmora: the program is copied nowhere, nothing goes there"
[[ -f $root/usr/share/velmora/skin.qss ]] || fail "the default skin is missing"
for program in velmora velmora-cli velmora-sim; do
    page=$root/usr/share/man/man1/$program.1.gz
    gzip -t "$page" 2>/dev/null || fail "usr/share/man/man1/$program.1.gz missing or not gzip"
done

changelog=$root/usr/share/doc/velmora/changelog.gz
if gzip -t "$changelog" 2>/dev/null; then
    zcat "$changelog" | head -n1 | grep -q "^velmora ($version) " ||
        fail "the changelog's newest entry is not $version: $(zcat "$changelog" | head -n1)"
else
    fail "usr/share/doc/velmora/changelog.gz missing"
fi

desktop=$root/usr/share/applications/velmora.desktop
if [[ -f $desktop ]]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects velmora.desktop"
    grep -qx 'Exec=velmora --open %F' "$desktop" || fail "the desktop entry does not start velmora"
    grep -qx 'MimeType=text/csv;' "$desktop" || fail "the desktop entry does not open CSV files"
    grep -qx 'Icon=velmora' "$desktop" || fail "the desktop entry does not name the icon velmora"
    grep -qx 'StartupWMClass=velmora' "$desktop" || fail "the desktop entry's window class is not velmora"
else
    fail "usr/share/applications/velmora.desktop missing"
fi
metainfo=$root/usr/share/metainfo/velmora.metainfo.xml
if [[ ! -f $metainfo ]]; then
    fail "usr/share/metainfo/velmora.metainfo.xml missing"
elif command -v appstreamcli >/dev/null; then
    # The id is the program's name, as the desktop entry's: the project owns no domain name
    # for the reverse-domain id AppStream advises, so that advice is taken as information.
    appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info \
        "$metainfo" >"$out/appstream.log" 2>&1 ||
        { fail "appstreamcli rejects the metainfo"; cat "$out/appstream.log" >&2; }
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo names no release $version"
else
    echo "SKIP: appstreamcli (package appstream) is not installed: the metainfo is not validated"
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

if command -v lintian >/dev/null; then
    # Root is told that running lintian as root is not recommended; that is no finding.
    if ! lintian --fail-on error,warning --display-level '>=warning' "$deb" >"$out/lintian.log" 2>&1; then
        fail "lintian finds errors or warnings"
        grep -v 'running with root privileges' "$out/lintian.log" >&2 || true
    fi
else
    echo "SKIP: lintian is not installed: the package is not checked against Debian's policy"
fi

((failures == 0)) || exit 1
echo "package: $deb ($(stat -c %s "$deb") bytes), Version: $version, Maintainer:" \
    "$(dpkg-deb -f "$deb" Maintainer), Depends: $depends"
