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
}
base_is() {
  [ "$(cat .ci/tidy-base)" = "$1" ] || { echo "FAIL: .ci/tidy-base is $(cat .ci/tidy-base), not $1 ($2)"; exit 1; }
}

# Seven levels of nested loops and branches: a cognitive complexity of 28, above the limit of 25.
# With "shallow" the innermost loop is left out: 21, within it.
complex_function() {
  local name=${1:-GateProbe}
  cat <<CPP
inline int $name(int a) {
  int n = 0;
  for (int i = 0; i < a; ++i) {
    for (int j = 0; j < a; ++j) {
      for (int k = 0; k < a; ++k) {
        if (i == j) {
          if (j == k) {
            if (k == a) {
CPP
  if [ "${2:-}" != shallow ]; then
    cat <<'CPP'
              while (n < a) {
                ++n;
              }
CPP
  fi
  cat <<'CPP'
              ++n;
            }
          }
        }
      }
    }
  }
  return n;
}
CPP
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
    # A changed function above the limit, in a .cpp file.
    complex_function >>src/common/dib_palette.cpp
    wants=(src/common/dib_palette.cpp readability-function-cognitive-complexity)
    expect_failure scripts/check_tidy --move-base
    git checkout -q -- src/common/dib_palette.cpp
    # The same in a header that no changed .cpp includes: its own .cpp is analysed for it.
    complex_function >>src/common/dib_palette.h
    commit "a complex function in a header"
    wants=(src/common/dib_palette.h readability-function-cognitive-complexity)
    expect_failure scripts/check_tidy --move-base
    base_is "$base" "moved past a finding"
    # The finding sits on a function's first line, but the function grows in its body: an edit
    # inside it alone counts, an edit beside a function already above the limit does not.
    git reset -q --hard "$base"
    { complex_function GateProbeOld; complex_function GateProbeGrowing shallow; } >>src/common/dib_palette.cpp
    commit "a function above the limit and one within it"
    git rev-parse HEAD >.ci/tidy-base
    commit "the base past them"
    echo "// beside the functions" >>src/common/dib_palette.cpp
    scripts/check_tidy
    git checkout -q -- src/common/dib_palette.cpp
    complex_function GateProbeGrowing >grown
    sed -i '/^inline int GateProbeGrowing/,$d' src/common/dib_palette.cpp
    cat grown >>src/common/dib_palette.cpp
    rm grown
    [ "$(git diff -U0 | grep -c '^+[^+]')" = 3 ] || { git diff; echo "FAIL: the edit is not the three body lines"; exit 1; }
    wants=(src/common/dib_palette.cpp "'GateProbeGrowing' has cognitive complexity of 28")
    expect_failure scripts/check_tidy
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
