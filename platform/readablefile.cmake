# Opening a file for reading without blocking, and what stands at a path that can't be read.
list(APPEND VM_PLATFORM_WIN win/readable_file.cpp)
list(APPEND VM_PLATFORM_LINUX linux/readable_file.cpp)
