#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then runs the Qt-free
# layers' tests again under AddressSanitizer/UBSan and ThreadSanitizer, the widget layers'
# tests under AddressSanitizer/UBSan, and finally builds the
# Release configuration (-O3 warns differently) without running its tests again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j2
BUILD_DIR=build-asan bash scripts/build.sh -DXZ_CORE_ONLY=ON -DXZ_SANITIZE=address,undefined
ctest --test-dir build-asan --output-on-failure -j2
BUILD_DIR=build-tsan bash scripts/build.sh -DXZ_CORE_ONLY=ON -DXZ_SANITIZE=thread
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j2
# The widget layers' tests under ASan/UBSan as well: windows closing while their workers run.
cmake -S . -B build-asan-ui -G Ninja -DXZ_WERROR=ON -DXZ_SANITIZE=address,undefined >/dev/null
UI_TESTS=(test_filelist test_navigation test_fileopsui test_searchui)
cmake --build build-asan-ui -j"$(nproc)" --target "${UI_TESTS[@]}"
for t in "${UI_TESTS[@]}"; do
    "build-asan-ui/$t" --gtest_brief=1
done
BUILD_DIR=build-release bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release
