#!/usr/bin/env bash
# The format and clang-tidy gates, tried on a scratch clone of this tree with the gate scripts and
# configurations of the working tree: each must fail on the fault it exists for, and the tidy gate
# must need no cache. Usage: gate_test.sh SOURCE_DIR format|tidy|base
set -euo pipefail
source_dir=$1
case_name=$2
scratch=$(mktemp -d /tmp/zk470-gate.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
# Every commit the test makes carries an identity of its own, and no setting of the user's or the
# machine's (a missing identity, signing, hooks) reaches these git runs.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
export GIT_AUTHOR_NAME=gate GIT_AUTHOR_EMAIL=gate@invalid GIT_COMMITTER_NAME=gate GIT_COMMITTER_EMAIL=gate@invalid
git clone -q --shared "$source_dir" "$tree"
cp "$source_dir"/scripts/check_format "$source_dir"/scripts/check_tidy "$tree"/scripts/
cp "$source_dir"/.clang-format "$source_dir"/.clang-tidy "$tree"/
cd "$tree"
git commit -qam "the gate scripts of the working tree" --allow-empty
commit() { git add -A && git commit -qm "$1"; }
export ZK_TIDY_CACHE=$scratch/tidy-cache
unset ZK_TIDY_BASE

# Runs a gate command that must fail; its output must name each string of `wants`.
expect_failure() {
  local out
  if out=$("$@" 2>&1); then
    printf '%s\n' "$out"
    echo "FAIL: $* passed"
    exit 1
  fi
  for want in "${wants[@]}"; do
    if ! grep -qF -- "$want" <<<"$out"; then
      printf '%s\n' "$out"
      echo "FAIL: $* did not say: $want"
      exit 1
    fi
  done
  if [ -n "${unwanted:-}" ] && grep -qF -- "$unwanted" <<<"$out"; then
    printf '%s\n' "$out"
    echo "FAIL: $* said: $unwanted"
    exit 1
  fi
}
base_is() {
  [ "$(cat .ci/tidy-base)" = "$1" ] || { echo "FAIL: .ci/tidy-base is $(cat .ci/tidy-base), not $1 ($2)"; exit 1; }
}

# Seven levels of nested loops and branches: a cognitive complexity of 28, above the limit of 25.
complex_function() {
  echo "inline int ${1:-GateProbe}(int a) {"
  complex_body deep
  echo "}"
}
# The body of one; "shallow" leaves the innermost loop out (21, within the limit), "trimmed" one line
# after it (still 28).
complex_body() {
  cat <<'CPP'
  int n = 0;
  for (int i = 0; i < a; ++i) {
    for (int j = 0; j < a; ++j) {
      for (int k = 0; k < a; ++k) {
        if (i == j) {
          if (j == k) {
            if (k == a) {
CPP
  if [ "$1" != shallow ]; then
    cat <<'CPP'
              while (n < a) {
                ++n;
              }
CPP
  fi
  [ "$1" = trimmed ] || echo "              ++n;"
  cat <<'CPP'
            }
          }
        }
      }
    }
  }
  return n;
CPP
}
# Functions a change may touch in their bodies only: one above the limit that an edit passes by,
# one within it that an edit takes above, one above it that loses a line, and a lambda handed to a
# call (its own finding; no function around it) that an edit takes above. "after" is the edited form.
touched_functions() {
  local grown=shallow trimmed=deep
  [ "$1" = after ] && grown=deep trimmed=trimmed
  complex_function GateProbeOld
  [ "$1" = after ] && echo "// beside the function above the limit"
  echo "inline int GateProbeGrowing(int a) {"
  complex_body $grown
  echo "}"
  echo "inline int GateProbeTrimmed(int a) {"
  complex_body $trimmed
  echo "}"
  echo "template <typename F> int GateProbeApply(F f) { return f(3); }"
  echo "const int kGateProbeLambda = GateProbeApply([](int a) {"
  complex_body $grown
  echo "});"
}

case $case_name in
  format)
    # One misformatted line in each corner of the tree, and in a new file not yet added.
    wants=()
    for dir in src/platform tests/common fuzz bench; do
      f=$(git ls-files "$dir" | grep -E '\.(cpp|h)$' | tail -n 1)
      echo "int   misformatted_line =1;" >>"$f"
      wants+=("$f")
    done
    echo "int   untracked =1;" >src/common/gate_new_file.h
    wants+=(src/common/gate_new_file.h)
    expect_failure scripts/check_format
    ;;
  tidy)
    git rev-parse HEAD >.ci/tidy-base
    commit "the base at the tree before"
    base=$(cat .ci/tidy-base)
    # A passing check leaves the base where it is while C++ files are not committed.
    echo "// a comment" >>src/common/dib_palette.h
    scripts/check_tidy --move-base
    base_is "$base" "moved over uncommitted C++"
    git checkout -q -- src/common/dib_palette.h
    # Functions above the limit and within it, in the base.
    cp src/common/dib_palette.cpp "$scratch"/dib_palette.cpp
    touched_functions before >>src/common/dib_palette.cpp
    commit "functions above the limit and within it"
    git rev-parse HEAD >.ci/tidy-base
    commit "the base past them"
    base=$(cat .ci/tidy-base)
    # Only their bodies change: each touched one counts whole, wherever its finding sits; the one
    # the edit passes by does not.
    cp "$scratch"/dib_palette.cpp src/common/dib_palette.cpp
    touched_functions after >>src/common/dib_palette.cpp
    [ "$(git diff -U0 | grep -c '^[-+][^-+]')" = 8 ] || { git diff; echo "FAIL: the edit is not the eight body lines"; exit 1; }
    wants=(src/common/dib_palette.cpp "'GateProbeGrowing' has cognitive complexity of 28"
           "'GateProbeTrimmed' has cognitive complexity of 28" "lambda has cognitive complexity of 28")
    unwanted="GateProbeOld"
    expect_failure scripts/check_tidy --move-base
    git checkout -q -- src/common/dib_palette.cpp
    # A new function above the limit in a header that no changed .cpp includes: its own .cpp is
    # analysed for it.
    complex_function >>src/common/dib_palette.h
    commit "a complex function in a header"
    wants=(src/common/dib_palette.h readability-function-cognitive-complexity)
    unwanted=
    expect_failure scripts/check_tidy --move-base
    base_is "$base" "moved past a finding"
    ;;
  base)
    # An unknown base, a base off HEAD's history and a base too far behind are refused, not passed.
    wants=("is not in this clone")
    echo 0123456789abcdef0123456789abcdef01234567 >.ci/tidy-base
    expect_failure scripts/check_tidy
    wants=("is not in HEAD's history")
    git commit-tree -m side "$(git rev-parse "HEAD^{tree}")" >.ci/tidy-base
    expect_failure scripts/check_tidy
    wants=("more than 300" "--move-base")
    git rev-list --max-parents=0 HEAD | tail -n 1 >.ci/tidy-base
    expect_failure scripts/check_tidy
    # A passing check on committed work moves the base up to it.
    git rev-parse HEAD >.ci/tidy-base
    commit "the base at the tree before"
    echo "gate" >>README.md
    commit "a change without C++"
    scripts/check_tidy --move-base
    base_is "$(git rev-parse HEAD)" "did not move"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "PASS: $case_name"
