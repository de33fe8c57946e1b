#!/bin/sh
# Makes the Unix objects that the hostile-file table of the Windows build reads under Wine,
# where a Windows program can't make them: DIR/fifo/x.xml a FIFO, DIR/twin/x.xmb a FIFO (the
# program writes x.xml beside it), DIR/device/x.xml a character device (a copy of /dev/null
# when the user may make one, else a link to /dev/null).
#   make_unix_objects.sh DIR
set -eu
dir=$1
rm -rf "$dir"
mkdir -p "$dir/fifo" "$dir/twin" "$dir/device"
mkfifo "$dir/fifo/x.xml"
mkfifo "$dir/twin/x.xmb"
mknod "$dir/device/x.xml" c 1 3 2>/dev/null || ln -s /dev/null "$dir/device/x.xml"
