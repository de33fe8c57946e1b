# Replacing a file in one step (temporary file, flush, rename).
list(APPEND VM_PLATFORM_WIN win/filereplace.cpp)
list(APPEND VM_PLATFORM_LINUX linux/filereplace.cpp)
