#!/usr/bin/env bash
# run.sh and test.sh on a small project of their own: run.sh builds only the
# program and starts it with its arguments, test.sh builds everything and
# runs the tests; a configured tree is built without configuring it again,
# and a changed CMakeLists.txt still reaches the build.
# Usage: test_scripts.sh <project source folder>
set -u
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/kesp-scripts.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

project=$work/project
mkdir -p "$project" "$work/bin"
cp "$source_dir/run.sh" "$source_dir/test.sh" "$source_dir/scripts-common.sh" "$project/"
# Every package counts as installed: the test installs nothing.
printf '#!/bin/sh\nexit 0\n' > "$work/bin/dpkg"
chmod +x "$work/bin/dpkg"
export PATH="$work/bin:$PATH"
cat > "$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(scripts CXX)
add_executable(kespOrbel program.cpp)
add_executable(test_one test_one.cpp)
enable_testing()
add_test(NAME test_one COMMAND test_one)
CMAKE
cat > "$project/program.cpp" <<'CPP'
#include <cstdio>
int main(int argc, char** argv) { std::printf("started with %s\n", argc > 1 ? argv[1] : "nothing"); return 0; }
CPP
echo 'int main() { return 0; }' > "$project/test_one.cpp"

# A fresh tree (its build folder left empty by a configure that failed):
# configured, the program built and started, nothing else built.
mkdir -p "$project/build"
out=$("$project/run.sh" "spiel.mp4" 2>&1) || fail "run.sh on a fresh tree ended with an error: $out"
grep -q "started with spiel.mp4" <<<"$out" || fail "run.sh did not start the program with its argument: $out"
[ -e "$project/build/test_one" ] && fail "run.sh built the tests too"

# A built tree: not configured again.
out=$("$project/run.sh" 2>&1) || fail "run.sh on a built tree ended with an error: $out"
grep -q "Configuring done" <<<"$out" && fail "run.sh configured a configured tree again: $out"
grep -q "started with nothing" <<<"$out" || fail "run.sh did not start the program: $out"

# test.sh builds everything and runs the tests; its exit code is CTest's.
out=$("$project/test.sh" 2>&1) || fail "test.sh failed: $out"
[ -e "$project/build/test_one" ] || fail "test.sh did not build the tests"
grep -q "100% tests passed" <<<"$out" || fail "test.sh did not run the tests: $out"
echo 'int main() { return 1; }' > "$project/test_one.cpp"
"$project/test.sh" >/dev/null 2>&1 && fail "test.sh passed with a failing test"

# A changed CMakeLists.txt reaches a configured tree.
echo 'add_executable(kespTool program.cpp)' >> "$project/CMakeLists.txt"
sed -i 's/kespOrbel program.cpp/kespOrbel program.cpp)\nadd_dependencies(kespOrbel kespTool/' "$project/CMakeLists.txt"
out=$("$project/run.sh" 2>&1) || fail "run.sh after a change of CMakeLists.txt ended with an error: $out"
[ -e "$project/build/kespTool" ] || fail "run.sh did not follow a changed CMakeLists.txt: $out"

[ "$failures" -eq 0 ] && echo "PASS: run.sh and test.sh"
exit "$failures"
