#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those missing; with
# the argument "package" also what scripts/package.sh needs. Runs apt-get as root, or
# through sudo for a normal user.
set -euo pipefail

required=(
    build-essential cmake pkg-config
    juce-modules-source          # JUCE 7 modules, CMake package, juceaide and the LV2 helper
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth                   # GUI tests run under xvfb-run
)
optional=(
    ccache                       # faster rebuilds
    clang-14 libclang-rt-14-dev  # the state fuzzer
    lilv-utils                   # lv2ls to check the LV2 bundle
    liblilv-dev                  # the LV2 bundle test reads the bundles with lilv
    python3-fonttools            # scripts/make-fonts.sh
)

# scripts/package.sh asks for these as well (scripts/setup.sh package).
packaging=(
    help2man                     # the renderer's manual page, from its --help
    lintian                      # the package's check
    dpkg-dev file                # CPack's scan of the binaries for their library dependencies
)
if [ "${1:-}" = package ]; then
    required+=("${packaging[@]}")
fi

missing=()
for pkg in "${required[@]}" "${optional[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
    apt=(apt-get)
elif command -v sudo >/dev/null 2>&1; then
    apt=(sudo apt-get)
else
    echo "setup: these packages are missing and I am not root: ${missing[*]}" >&2
    exit 1
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq "${missing[@]}" >/dev/null
