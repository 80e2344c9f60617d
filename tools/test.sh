#!/usr/bin/env bash
# Installs what is missing, checks the formatting, then builds and runs every test twice (a
# normal build and one with AddressSanitizer and UndefinedBehaviorSanitizer, both with
# warnings as errors; the browser build and its tests in headless Chromium, and clang-tidy
# on the engine, come between them), then fuzzes every parser for a fixed time. Exits non-zero on any failure.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/install-deps.sh" || exit 1

jobs=${KX_JOBS:-$(nproc)}
fuzz_seconds=${KX_FUZZ_SECONDS:-30}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")
export ALSOFT_DRIVERS=null
passed=0
failed=0
status=0

# Adds a ctest run's results to the totals: its log and exit status. A run that failed
# or ran no test at all fails the command.
count_ctest() {  # log, exit status
  local log=$1 rc=$2 total fails
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  fails=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
  total=${total:-0}
  fails=${fails:-0}
  passed=$((passed + total - fails))
  failed=$((failed + fails))
  if [ "$rc" -ne 0 ] || [ "$total" -eq 0 ]; then status=1; fi
}

run_suite() {  # name, build directory, extra cmake arguments...
  local name=$1 dir=$2
  shift 2
  echo "=== $name build ==="
  if ! cmake -S "$root" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"; echo "$name: configure failed"; status=1; failed=$((failed + 1)); return
  fi
  if ! cmake --build "$dir" -j "$jobs"; then
    echo "$name: build failed"; status=1; failed=$((failed + 1)); return
  fi
  echo "=== $name tests ==="
  local log="$dir/ctest.log"
  (cd "$dir" && "${xvfb[@]}" ctest --output-on-failure -j "$jobs" --timeout 600) 2>&1 | tee "$log"
  count_ctest "$log" "${PIPESTATUS[0]}"
}

run_fuzzers() {
  local dir="$root/build-fuzz"
  echo "=== fuzzing (${fuzz_seconds} s per target) ==="
  if ! CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DKX_FUZZ=ON >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"; echo "fuzz: configure failed"; status=1; failed=$((failed + 1)); return
  fi
  if ! cmake --build "$dir" -j "$jobs"; then
    echo "fuzz: build failed"; status=1; failed=$((failed + 1)); return
  fi
  local target name work
  for target in "$dir"/fuzz/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    work=$(mktemp -d)
    mkdir -p "$work/corpus"
    [ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$work/corpus/"
    local ok=1
    # Every input that once crashed must still pass.
    if [ -d "$root/fuzz/regressions/$name" ] && [ -n "$(ls -A "$root/fuzz/regressions/$name")" ]; then
      (cd "$work" && "$target" "$root/fuzz/regressions/$name"/*) >"$work/regressions.log" 2>&1 || ok=0
      [ $ok -eq 1 ] || { tail -n 40 "$work/regressions.log"; echo "$name: a regression input fails"; }
    fi
    if [ $ok -eq 1 ]; then
      (cd "$work" && "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 \
         -artifact_prefix="$work/" "$work/corpus") >"$work/fuzz.log" 2>&1 || ok=0
      if [ $ok -eq 0 ]; then
        tail -n 40 "$work/fuzz.log"
        echo "$name: crashed; the input is kept in $work (add it to fuzz/regressions/$name)"
      fi
    fi
    if [ $ok -eq 1 ]; then
      echo "$name: no crash in ${fuzz_seconds} s ($(grep -c '' "$work/fuzz.log") log lines)"
      passed=$((passed + 1))
      rm -rf "$work"
    else
      failed=$((failed + 1))
      status=1
    fi
  done
}

# The API reference builds from the headers without a single Doxygen warning.
run_docs() {
  echo "=== API reference ==="
  if cmake --build "$root/build" --target docs; then
    passed=$((passed + 1))
  else
    echo "docs: Doxygen failed or warned (build/docs/warnings.log)"; status=1; failed=$((failed + 1))
  fi
}

check_format() {
  echo "=== format ==="
  local files
  mapfile -t files < <(cd "$root" && git ls-files '*.cpp' '*.h')
  if (cd "$root" && clang-format --dry-run --Werror "${files[@]}"); then
    echo "format: ${#files[@]} files match .clang-format"
    passed=$((passed + 1))
  else
    echo "format: files differ from .clang-format (run clang-format -i on them)"
    failed=$((failed + 1)); status=1
  fi
}

run_tidy() {  # the engine's sources, with the normal build's compile commands
  # Compiler warnings are gated by the g++ build; -w keeps clang's own, different set
  # (its -Wconversion includes sign conversions) out of the tidy findings.
  echo "=== clang-tidy ==="
  local dir="$root/build"
  if [ ! -f "$dir/compile_commands.json" ]; then
    echo "clang-tidy: no compile commands in $dir"; failed=$((failed + 1)); status=1; return
  fi
  local log="$dir/clang-tidy.log"
  # The browser build's own sources (in web/ folders) are checked with its compile commands,
  # for the WebAssembly target and its C library, when it was built.
  local web=()
  if [ -f "$root/build-web/compile_commands.json" ]; then
    web=(-p "$root/build-web" --quiet --extra-arg=-w "--header-filter=.*/web/.*"
         --extra-arg=--target=wasm32-unknown-emscripten
         --extra-arg=--sysroot="${EM_CACHE:-/usr/share/emscripten/cache}/sysroot"
         --extra-arg=-D__EMSCRIPTEN__ --extra-arg=-DEMSCRIPTEN --extra-arg=-D_LIBCPP_ABI_VERSION=2
         --extra-arg=-Xclang --extra-arg=-iwithsysroot/include/compat)
  fi
  if (cd "$root" && git ls-files 'engine/*.cpp' ':!:engine/*/web/*' \
        | xargs -P "$jobs" -n 4 clang-tidy -p "$dir" --quiet --extra-arg=-w &&
      if [ ${#web[@]} -gt 0 ]; then
        git ls-files 'engine/*/web/*.cpp' | xargs -P "$jobs" -n 4 clang-tidy "${web[@]}"
      fi) >"$log" 2>&1 \
     && ! grep -q 'error:' "$log"; then
    echo "clang-tidy: clean"
    passed=$((passed + 1))
  else
    grep -E 'error:|warning:' "$log" | sort -u | head -n 100
    echo "clang-tidy: findings (full log in $log)"
    failed=$((failed + 1)); status=1
  fi
}

# The browser build (tools/web.sh) and its tests in headless Chromium: Skyraid and the maze
# played through DevTools, and replays both ways with the normal build's skyraid.
run_web() {
  echo "=== web build and browser tests ==="
  mkdir -p "$root/build-web"
  local log="$root/build-web/web-build.log"
  if ! "$root/tools/web.sh" --build-only >"$log" 2>&1; then
    tail -n 40 "$log"; echo "web: build failed (full log in $log)"; status=1; failed=$((failed + 1)); return
  fi
  if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ] &&
     ! (cd "$root/tests/web" && npm ci --no-audit --no-fund); then
    echo "web: npm ci failed in tests/web"; status=1; failed=$((failed + 1)); return
  fi
  local out="$root/build-web/browser-tests.log"
  # The cell shapes' geometry in node alone, then the pages in Chromium.
  (cd "$root/tests/web" && timeout 300 node cellshapes_test.js) 2>&1 | tee "$out"
  local shapes_rc=${PIPESTATUS[0]}
  # The page's pixel-to-cell rule against the engine's table.
  (cd "$root/tests/web" && timeout 60 node cellrule_test.js) 2>&1 | tee -a "$out"
  local rule_rc=${PIPESTATUS[0]}
  (cd "$root/tests/web" && timeout 900 node games_test.js "$root/build-web/site" "$root/build/game" \
     "$root/tests/data/replay") 2>&1 | tee -a "$out"
  local rc=${PIPESTATUS[0]} oks fails
  # Runs as links, opened in the page and natively.
  (cd "$root/tests/web" && timeout 600 node links_test.js "$root/build-web/site" "$root/build/game") 2>&1 |
    tee -a "$out"
  local links_rc=${PIPESTATUS[0]}
  [ "$links_rc" -ne 0 ] && rc=$links_rc
  # The games on an emulated phone: their touch controls, the canvas held either way.
  (cd "$root/tests/web" && timeout 600 node touch_test.js "$root/build-web" "$root/build") 2>&1 |
    tee -a "$out"
  local touch_rc=${PIPESTATUS[0]}
  [ "$touch_rc" -ne 0 ] && rc=$touch_rc
  # Skyraid's page makes its sounds; a page visited once plays offline (its service worker).
  (cd "$root/tests/web" && timeout 300 node offline_test.js "$root/build-web/site" "$root/build/game") 2>&1 |
    tee -a "$out"
  local offline_rc=${PIPESTATUS[0]}
  [ "$offline_rc" -ne 0 ] && rc=$offline_rc
  # Keys in the page: what each press typed and its modifiers, in the recording.
  (cd "$root/tests/web" && timeout 300 node keys_test.js "$root/build-web/site") 2>&1 | tee -a "$out"
  local keys_rc=${PIPESTATUS[0]}
  [ "$keys_rc" -ne 0 ] && rc=$keys_rc
  # Delve recorded in one build and replayed in the other, both ways.
  (cd "$root/tests/web" && timeout 600 node crossplay_test.js "$root/build-web" "$root/build" \
     "$root/tests/data/replay") 2>&1 | tee -a "$out"
  local cross_rc=${PIPESTATUS[0]}
  [ "$cross_rc" -ne 0 ] && rc=$cross_rc
  # The browser build installed as a package into a scratch prefix; a game of its own folder
  # (tests/web/outside_game) built against it with NODE_PATH unset, as its programmer would,
  # and kestrix_add_web_game's refusals at configure time; then its site zip in Chromium.
  local pkg_work="$root/build-web/web-package-test" pkg_log="$root/build-web/web-package-test.log"
  if (unset NODE_PATH
      if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then
        export EM_CACHE="$HOME/.emscripten_cache"
      fi
      timeout 600 cmake -DKX_SOURCE_DIR="$root" -DKX_WEB_BINARY_DIR="$root/build-web" \
        -DKX_WORK="$pkg_work" -DKX_DESKTOP_BINARY_DIR="$root/build" \
        -P "$root/cmake/TestWebPackage.cmake") >"$pkg_log" 2>&1; then
    echo "ok    web package: installed, a game built on it alone, its refusals" | tee -a "$out"
    (cd "$root/tests/web" && timeout 300 node outside_test.js "$pkg_work/site") 2>&1 | tee -a "$out"
    local outside_rc=${PIPESTATUS[0]}
    [ "$outside_rc" -ne 0 ] && rc=$outside_rc
  else
    tail -n 40 "$pkg_log"
    echo "FAIL  web package (full log in $pkg_log)" | tee -a "$out"
    rc=1
  fi
  [ "$shapes_rc" -ne 0 ] && rc=$shapes_rc
  [ "$rule_rc" -ne 0 ] && rc=$rule_rc
  oks=$(grep -c '^ok ' "$out")
  fails=$(grep -c '^FAIL ' "$out")
  passed=$((passed + oks))
  failed=$((failed + fails))
  if [ "$rc" -ne 0 ]; then
    status=1
    [ "$fails" -eq 0 ] && failed=$((failed + 1))
  fi
  # Some of the engine's unit tests as WebAssembly, under node.
  echo "=== engine unit tests under node ==="
  if ! (export NODE_PATH=/usr/share/nodejs; cmake --build "$root/build-web" -j "$jobs" --target kx_wasm_tests) \
       >"$root/build-web/wasm-tests-build.log" 2>&1; then
    tail -n 40 "$root/build-web/wasm-tests-build.log"
    echo "web: the unit tests under node did not build"; status=1; failed=$((failed + 1)); return
  fi
  local wlog="$root/build-web/ctest.log"
  (cd "$root/build-web" && ctest -L wasm --output-on-failure -j "$jobs" --timeout 300) 2>&1 | tee "$wlog"
  count_ctest "$wlog" "${PIPESTATUS[0]}"
}

check_format
python3 "$root/tools/layers.py" && passed=$((passed + 1)) || { failed=$((failed + 1)); status=1; }
run_suite normal "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_WERROR=ON
run_web
run_docs
run_tidy
run_suite sanitizers "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_SANITIZE=ON \
  -DKX_WERROR=ON
run_fuzzers

echo "summary: $passed passed, $failed failed"
exit $status
