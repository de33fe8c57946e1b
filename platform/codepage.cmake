# Code-page conversion: Win32 calls on Windows, our own converters (iconv for the
# double-byte pages) on Linux.
list(APPEND VM_PLATFORM_WIN win/code_page.cpp)
list(APPEND VM_PLATFORM_LINUX linux/code_page.cpp linux/code_page_tables.cpp)
