#!/usr/bin/env bash
# The browser checks (tests/web/checks.mjs): builds the web page
# (scripts/build-web.sh), installs headless Chromium and puppeteer-core (kept
# in build-web/web-tools), serves build-web on 127.0.0.1 and drives the page.
# Arguments go to checks.mjs, e.g. --only page_shows_the_grid_on_black.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/packages.sh
scripts/build-web.sh
ensure_packages chromium nodejs python3
command -v npm >/dev/null || ensure_packages npm

tools=build-web/web-tools
lock=$(sha256sum tests/web/package.json tests/web/package-lock.json | sha256sum | cut -c1-16)
if [ "$(cat "$tools/installed-from" 2>/dev/null)" != "$lock" ]; then
    rm -rf "$tools"
    mkdir -p "$tools"
    cp tests/web/package.json tests/web/package-lock.json "$tools/"
    (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$lock" >"$tools/installed-from"
fi

# Each check has a time limit of its own; this one bounds the whole run.
timeout --kill-after=10 600 node tests/web/checks.mjs --root build-web --tools "$tools" \
    --assets assets "$@"
