# File probes of the configuration reader: opening for reading, presence before a replace.
list(APPEND VM_PLATFORM_COMMON file_probe.cpp)
list(APPEND VM_PLATFORM_WIN win/file_probe.cpp)
list(APPEND VM_PLATFORM_LINUX linux/file_probe.cpp)
