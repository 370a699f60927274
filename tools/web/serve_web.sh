#!/usr/bin/env bash
# ./run --web [PORT]: builds the web edition (tools/web/build_web.sh) and
# serves build-web/site on 127.0.0.1 (default port 8070) until interrupted.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
port=${1:-8070}
"$root/tools/web/build_web.sh" -j"$(nproc)" >&2
echo "TARVE's web edition: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$root/build-web/site" "$port"
