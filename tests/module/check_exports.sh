#!/usr/bin/env bash
# The module exports the nine entry points and nothing else.
set -eu
lib=$1
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort)
expected=$(printf '%s\n' CheckVersion CommandeComposante Execution ExternalTermLibrary InfoComposante \
  bExternalInitLibrary bInitQSCalcFromVM bInitQSConvFromVM pQueryProxy | sort)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"; diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
