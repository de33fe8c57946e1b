# Code-page conversion: Win32 calls on Windows, our own converters (iconv for the
# double-byte pages) on Linux.
list(APPEND VM_PLATFORM_WIN win/codepage.cpp)
list(APPEND VM_PLATFORM_LINUX linux/codepage.cpp linux/codepage_tables.cpp)
