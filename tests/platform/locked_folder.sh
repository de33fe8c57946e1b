#!/bin/sh
# The folder that the Windows build's save-in-place test writes into under Wine: a folder that
# takes no new file (the immutable flag, which stops root too, as Wine runs here) holding a
# file config.xml that may be written. A Windows program can't make one.
#   locked_folder.sh make DIR     makes it (without the flag where chattr can't set it)
#   locked_folder.sh remove DIR   clears the flag and removes it
set -u
dir=$2
case $1 in
make)
  chattr -i "$dir" 2>/dev/null
  rm -rf "$dir"
  mkdir -p "$dir"
  printf '<old>%0300d</old>\n' 0 >"$dir/config.xml"
  chattr +i "$dir" 2>/dev/null || chmod 0555 "$dir"
  exit 0 ;;
remove)
  chattr -i "$dir" 2>/dev/null
  chmod 0755 "$dir" 2>/dev/null
  rm -rf "$dir"
  exit 0 ;;
esac
exit 2
