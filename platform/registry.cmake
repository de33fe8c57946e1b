# Registry keys and values under HKEY_LOCAL_MACHINE.
list(APPEND VM_PLATFORM_WIN win/registry.cpp)
list(APPEND VM_PLATFORM_LINUX linux/registry.cpp)
