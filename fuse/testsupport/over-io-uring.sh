#!/bin/sh
# Runs a test program with the kernel offering FUSE over io_uring, so that its mounts are
# served over ring queues, and puts the machine-wide switch back as it was afterwards.
# Exits 77 (skipped) where the kernel has no such switch or it cannot be set.
#   over-io-uring.sh PROGRAM [ARGS...]
param=/sys/module/fuse/parameters/enable_uring
if [ ! -e "$param" ]; then
  echo "skipped: $param is absent (a kernel before 6.14, or without FUSE over io_uring)"
  exit 77
fi
# One holder of the switch at a time on this machine, so that each finds and restores the
# value from before any of them. (Within one test run these programs also run alone.)
exec 9>/tmp/cofferix-fuse-uring.lock
flock 9
old=$(cat "$param")
if ! echo Y > "$param" 2>/dev/null; then
  echo "skipped: $param cannot be set (not root)"
  exit 77
fi
trap 'echo "$old" > "$param"' EXIT
trap 'exit 143' TERM INT
# The lock stays with this shell alone: a process the program leaves behind must not hold it.
"$@" 9>&-
