# Replacing a file in one step (temporary file, flush, rename).
list(APPEND VM_PLATFORM_WIN win/file_replace.cpp)
list(APPEND VM_PLATFORM_LINUX linux/file_replace.cpp)
