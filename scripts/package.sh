#!/usr/bin/env bash
# Builds the Debian package into out/package/: the Release build (scripts/build.sh, into
# ${KVNB_BUILD_DIR:-build}), the manual pages and documents, then CPack. Then checks it:
# lintian must report no error, and the package must hold exactly the files listed in
# packaging/contents.txt (a difference is printed). Ends by naming the package.
#   KVNB_PACKAGE_DIR   where the package goes (default out/package)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-log.sh

scripts/setup.sh package
scripts/build.sh

build_dir=${KVNB_BUILD_DIR:-build}
out=${KVNB_PACKAGE_DIR:-out/package}
staging="$build_dir/cpack"
log="$build_dir/package.log"
: > "$log"

echo "package: packaging (full log: $log)"
rm -f "$staging"/*.deb
if ! kvnb_logged "$log" cmake --build "$build_dir" --target kvnb_deb_documents ||
   ! kvnb_logged "$log" cpack --config "$build_dir/CPackConfig.cmake" -B "$staging"; then
    kvnb_messages "$log" >&2
    echo "package: failed (full log: $log)" >&2
    exit 1
fi

built=("$staging"/*.deb)
mkdir -p "$out"
rm -f "$out"/korvane-nimbrel_*.deb
deb="$out/$(basename "${built[0]}")"
mv "${built[0]}" "$deb"

dpkg-deb --field "$deb" Package Version Installed-Size Depends Recommends
failed=0

# What a user's system gets: every file, no folders.
if ! diff -u packaging/contents.txt <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|; /[^/]$/p' | sort) \
     > "$build_dir/contents.diff"; then
    echo "package: the files differ from packaging/contents.txt (- expected, + in the package):" >&2
    tail -n +3 "$build_dir/contents.diff" | grep '^[-+]' >&2 || true
    failed=1
fi

lintian_options=()
[ "$(id -u)" -eq 0 ] && lintian_options+=(--allow-root)
if ! lintian "${lintian_options[@]}" "$deb" > "$build_dir/lintian.log" 2>&1; then
    failed=1
fi
if [ -s "$build_dir/lintian.log" ]; then
    echo "lintian:"
    sed 's/^/  /' "$build_dir/lintian.log"
else
    echo "lintian: nothing to report"
fi

if [ "$failed" -ne 0 ]; then
    echo "package: $deb fails its checks" >&2
    exit 1
fi

echo "package: $deb"
echo "  install: sudo apt-get install ./$deb    remove: sudo apt-get remove korvane-nimbrel"
