#!/usr/bin/env bash
# The include check (scripts/check-includes) on a scratch tree: the map of the modules, the check, empty
# headers and a few one-line sources. The tree passes as written; each fault the check is for, added to
# it alone, is refused with its file and line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree

write() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" >"$tree/$1"
}
reset() {
  rm -rf "$tree"
  mkdir -p "$tree/scripts"
  cp "$root/modules.txt" "$tree/"
  cp "$root/scripts/check-includes" "$tree/scripts/"
  for header in $(awk '$1 == "kit" { print $4 }' "$root/modules.txt") Platform/Foundation/NSString.h \
      Platform/UIKit/UIView.h Platform/Headless/UIScript.h Kestrel/Encryption/KEncryption.h \
      Kestrel/View/KView.h tests/support/TestEnvironment.h; do
    write "$header" '#pragma once'
  done
  write Platform/Foundation/NSLog.cpp '#include "Platform/Foundation/NSString.h"'
  write Kestrel/Misc/KCache.cpp '#include "Platform/UIKit/UIView.h"'
  write tests/Kestrel/Misc/KCacheTests.cpp '#include "tests/support/TestEnvironment.h"'
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# refused <case> <expected line> [<arguments of the check>...]: the check fails and prints that line.
refused() {
  local name=$1 expected=$2 output
  shift 2
  if output=$("$tree/scripts/check-includes" "$@" 2>&1); then
    fail "$name: passed"
  elif ! grep -qF -- "$expected" <<<"$output"; then
    fail "$name: expected \"$expected\", got:"$'\n'"$output"
  fi
  reset
}

reset
output=$("$tree/scripts/check-includes" 2>&1) || fail "the tree as written: $output"

# A header of a module that Platform/Foundation does not use, and one of its own, in each spelling.
while IFS='|' read -r written expected; do
  write Platform/Foundation/NSLog.cpp "#include $written"
  refused "$written" "Platform/Foundation/NSLog.cpp:1: includes $expected"
done <<'CASES'
"Platform/UIKit/UIView.h"|Platform/UIKit/UIView.h of Platform/UIKit, which Platform/Foundation does not use
<Platform/UIKit/UIView.h>|Platform/UIKit/UIView.h as <Platform/UIKit/UIView.h>
"../UIKit/UIView.h"|Platform/UIKit/UIView.h as "../UIKit/UIView.h"
"../UIKit/UIView.h"|Platform/UIKit/UIView.h of Platform/UIKit, which Platform/Foundation does not use
"NSString.h"|Platform/Foundation/NSString.h as "NSString.h"
"./NSString.h"|Platform/Foundation/NSString.h as "./NSString.h"
CASES

# The lowest library module reaches neither the headless driver nor the modules over it.
write Kestrel/Misc/KCache.cpp '#include "Platform/Headless/UIScript.h"'
refused "the headless driver from Kestrel/Misc" \
  'Kestrel/Misc/KCache.cpp:1: includes Platform/Headless/UIScript.h of Platform/Headless, which Kestrel/Misc does not use'
write Kestrel/Misc/KCache.cpp '#include "Kestrel/Encryption/KEncryption.h"'
refused "a module over Kestrel/Misc, closing a cycle" \
  'Kestrel/Misc/KCache.cpp:1: includes Kestrel/Encryption/KEncryption.h of Kestrel/Encryption, which Kestrel/Misc does not use'
sed -i 's#^\(module Kestrel/Misc  *kestrel_foundation  *kestrel_foundation  *\)Platform/UIKit$#\1Kestrel/Encryption#' \
  "$tree/modules.txt"
refused "a use of a line below" 'Kestrel/Misc uses Kestrel/Encryption, which is not a module of a line above it'
sed -i '/^module Kestrel\/Animation /s#$# Kestrel/Misc/Kit#' "$tree/modules.txt"
refused "a library module over a registration" 'Kestrel/Animation uses the registration Kestrel/Misc/Kit'
sed -i '/^module Kestrel\/Misc\/Kit /s# Kestrel/Reachability##' "$tree/modules.txt"
refused "a registration short of its kit" \
  'the registration of kestrel_foundation (Kestrel/Misc/Kit) does not use Kestrel/Reachability'

# Tests: what their kit's registration reaches, and the headers of the tests from the root.
write tests/Kestrel/Misc/KCacheTests.cpp '#include "Kestrel/View/KView.h"'
refused "a test including a kit above its own" \
  'tests/Kestrel/Misc/KCacheTests.cpp:1: includes Kestrel/View/KView.h of Kestrel/View, which the registration of kestrel_foundation'
write tests/Kestrel/Misc/KCacheTests.cpp '#include "support/TestEnvironment.h"'
refused "a header that only another include folder finds" \
  'tests/Kestrel/Misc/KCacheTests.cpp:1: includes "support/TestEnvironment.h", which is no file of the project'

# Files that no module or kit claims.
write Kestrel/Stray/KStray.cpp ''
refused "a library folder of no module" 'Kestrel/Stray/KStray.cpp: lies in the folder of no module'
write Kestrel/Stray/KStray.h ''
refused "the same, when only the claims are checked" 'Kestrel/Stray/KStray.h: lies in the folder of no module' --claims
write tests/Kestrel/Stray/KStrayTests.cpp ''
refused "tests of no module" 'tests/Kestrel/Stray/KStrayTests.cpp: lies in the tests of no module or kit'
write tests/App/Main/MainTests.cpp ''
refused "tests of a module without a kit" 'tests/App/Main/MainTests.cpp: lies in the tests of no module or kit'

[ $failures -eq 0 ] || exit 1
echo "check-includes refuses every fault it is for"
