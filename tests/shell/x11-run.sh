#!/bin/sh
# Runs a test program on a real X server: the one of DISPLAY, else a private Xvfb
# through xvfb-run; exits 77 (skipped) where neither is at hand.
if [ -n "${DISPLAY:-}" ]; then
    QT_QPA_PLATFORM=xcb exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
echo "no X display and no xvfb-run: skipped" >&2
exit 77
