#!/usr/bin/env bash
# The stand-ins are the ground floor: nothing under platform/ includes the module's own
# subsystems (foundation's shared types are allowed).
set -u
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](rtf|html|page|module)/' "$1/platform")
[ -z "$hits" ] || { echo "platform/ includes module headers:"; echo "$hits"; exit 1; }
exit 0
