# File probes of the configuration reader: opening for reading, presence before a replace.
list(APPEND VM_PLATFORM_COMMON fileprobe.cpp)
list(APPEND VM_PLATFORM_WIN win/fileprobe.cpp)
list(APPEND VM_PLATFORM_LINUX linux/fileprobe.cpp)
