#!/usr/bin/env bash
# Builds Quorlin and opens the viewer, on the scene named on the command line or on the bundled sample.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" --target quorlin quorlin-sample
# Without a scene among the arguments (switches start with "-"), open the bundled sample.
scene_given=0
for arg in "$@"; do
  case "$arg" in -*) ;; *) scene_given=1 ;; esac
done
if [ "$scene_given" -eq 0 ]; then
  set -- "$@" "$here/build/samples/sample.ma"
fi
exec "$here/build/viewer/quorlin" "$@"
